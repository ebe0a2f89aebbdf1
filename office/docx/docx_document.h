// A Word document (.docx) edited in place: our own implementation of what
// the Word linker asks of Word.
//
// The document reads its package through the relationships (the main part,
// then its footnotes, endnotes and styles; docProps/app.xml), indexes the
// paragraphs of its three stories once, and keeps each paragraph's text and
// character map (docx_text.h). Positions are characters within a story: the
// main text, the footnotes or the endnotes. An edit touches one paragraph and
// rebuilds only that paragraph's map, so a scan that adds thousands of links
// costs time in proportion to the text it edits, not to the document.
//
// The package (package_parts.h) parses XML parts when first needed and
// serializes them only on save; the save rewrites the parts that changed and
// copies every other part byte for byte, atomically. A Strict Open XML
// document is read like a Transitional one, and what we add to it is
// written in its own namespaces. A .doc is converted to .docx by LibreOffice on opening;
// PDF export goes through LibreOffice as well.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "office/docx/docx_text.h"
#include "core/env.h"
#include "office/opc/package_parts.h"

namespace parvello::office {

enum class Story { main, footnotes, endnotes };

// Characters [start, end) of a story.
struct Span {
  long start = 0;
  long end = 0;
};

// A hyperlink that this document holds: its paragraph and relationship id.
struct HyperlinkRef {
  Story story = Story::main;
  std::size_t paragraph = 0;
  std::string relationship_id;
};

class DocxDocument {
 public:
  // A brief of a thousand pages holds some twenty thousand paragraphs; a
  // story of more is refused, so that a small file made of millions of empty
  // paragraphs cannot take gigabytes and minutes.
  static constexpr std::size_t kMaxParagraphs = 500'000;

  // Opens a .docx or .docm (or any Open XML word-processing package); a .doc
  // (or another non-package file named .doc) is converted by LibreOffice
  // first. Every file the document writes goes through `env`, which must
  // outlive it. Throws OfficeError saying what is wrong with the file.
  static std::unique_ptr<DocxDocument> open(Env& env, const std::string& path, bool read_only);
  // A new blank document that has no file of its own until SaveAs.
  static std::unique_ptr<DocxDocument> create_blank(Env& env);

  ~DocxDocument();
  DocxDocument(const DocxDocument&) = delete;
  DocxDocument& operator=(const DocxDocument&) = delete;

  const std::string& path() const { return path_; }  // "" until a blank one is saved
  std::string name() const;
  bool read_only() const { return read_only_; }

  // Body paragraphs (table cells included), counted from 0. A paragraph's
  // span ends after its paragraph mark.
  long paragraph_count() const;
  Span paragraph(long index) const;
  // Footnotes or endnotes (separator notes are not items), from 0. A note's
  // span ends before its last paragraph mark.
  long note_count(Story story) const;
  Span note(Story story, long index) const;
  long story_length(Story story) const;

  std::string text(Story story, Span span) const;

  // The first occurrence of `what` inside `within`, letter case ignored
  // unless `match_case`.
  std::optional<Span> find(Story story, Span within, const std::string& what,
                           bool match_case) const;

  // Makes the anchor a hyperlink to `address` (+ "#" + `sub_address`) with
  // the tooltip. The anchor shows `display_text` (kept as written when it
  // differs only in letter case); control characters are left out of both
  // texts. Throws OfficeError, and changes nothing, for an anchor that spans
  // two paragraphs, lies in an existing hyperlink or cuts through a field or
  // a content control.
  HyperlinkRef add_hyperlink(Story story, Span anchor, const std::string& address,
                             const std::optional<std::string>& sub_address,
                             const std::string& display_text, const std::string& tooltip);
  // The stored target without the sub-address, as written ("%20", "%23").
  std::string hyperlink_address(const HyperlinkRef& link);
  // The whole stored target.
  std::string hyperlink_target(const HyperlinkRef& link);
  Span hyperlink_span(const HyperlinkRef& link) const;
  // Every hyperlink of the three stories that has a target, in story and
  // text order.
  std::vector<HyperlinkRef> hyperlinks() const;
  // Points the hyperlink at `address` (a path or URL, escaped as
  // add_hyperlink escapes it), keeping its sub-address.
  void set_hyperlink_address(const HyperlinkRef& link, const std::string& address);
  // Removes the hyperlink and keeps its text.
  void remove_hyperlink(const HyperlinkRef& link);

  // Character formatting of a span (its paragraph marks excluded).
  void set_color(Story story, Span span, long word_color);
  void set_underline(Story story, Span span, bool underline);

  std::string hyperlink_base();
  void set_hyperlink_base(const std::string& base);

  // Writes the document back to its own file. Refused for a read-only
  // document, one never saved, and one converted from .doc.
  void save();
  // Writes the document to `path` (always in the Open XML format) and then
  // stands for that file, writable. With Replace::no, refused when a file
  // is at `path` by the time it is written.
  void save_as(const std::string& path, Replace replace = Replace::yes);
  // Exports the current state to PDF through LibreOffice; the file appears
  // at `path` complete or not at all.
  void export_pdf(const std::string& path);

 private:
  struct Paragraph {
    pugi::xml_node node;
    FieldState entry;  // fields open where the paragraph begins
    ParagraphText text;
    long start = 0;
  };
  struct Note {
    std::size_t first_paragraph = 0;
    std::size_t paragraph_count = 0;
  };
  struct StoryModel {
    std::string part_name;
    std::unique_ptr<WordNames> names;
    std::vector<Paragraph> paragraphs;
    std::vector<Note> notes;
    long length = 0;
  };

  explicit DocxDocument(Env& env) : env_(env) {}
  void load(const std::string& package_path);
  void load_notes(StoryModel& story, const OoxmlName& relationship_type, const char* element);
  void index_paragraph(StoryModel& story, pugi::xml_node node, FieldState& fields);
  void recompute_starts(StoryModel& story);

  XmlPart& part(const std::string& name) { return package_->part(name); }
  Relationships& relationships(const std::string& part_name) { return package_->relationships(part_name); }
  XmlPart* styles_part_if_any();
  XmlPart& styles_part();
  std::string hyperlink_style_id();
  std::string fresh_revision_id();

  StoryModel& story(Story which);
  const StoryModel& story(Story which) const;
  std::size_t paragraph_at(const StoryModel& story, long position) const;
  pugi::xml_node hyperlink_node(const HyperlinkRef& link) const;
  void reread(StoryModel& story, std::size_t paragraph);
  template <typename Apply>
  void format_span(Story which, Span span, Apply apply);


  Env& env_;
  std::string path_;
  std::string blank_name_;
  bool read_only_ = false;
  bool converted_ = false;  // read from a .doc through LibreOffice
  std::optional<PrivateFolder> temp_;
  std::optional<PackageParts> package_;
  std::string main_part_;
  StoryModel main_;
  StoryModel footnotes_;
  StoryModel endnotes_;
  std::optional<std::string> hyperlink_style_;
  long next_revision_id_ = -1;
  // The hyperlinks added and not removed, by story and relationship id, with
  // where each began in its paragraph: found without searching the paragraph.
  struct AddedLink {
    pugi::xml_node node;
    std::size_t offset = 0;
  };
  std::map<std::pair<Story, std::string>, AddedLink> added_links_;
};

}  // namespace parvello::office

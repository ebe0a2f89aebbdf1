// The Word automation interface: every member of Word that the Word linker
// calls, as abstract C++ classes.
//
// The linker talks to nothing else, so it runs unchanged on our own .docx
// implementation (word/docx_automation.cpp over office/docx/) and on the test
// double of the tests. Any member may throw (std::exception); every call site
// guards it.
//
// Positions are character positions within a story (the main text, the
// footnotes or the endnotes): a range's Start plus an offset into its Text
// addresses the character at that offset.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parvello::word {

class Hyperlinks;
class Range;

class Font {
 public:
  virtual ~Font() = default;
  // Word colour values are BGR: 16711680 is blue, 0 black.
  virtual void set_color(long color) = 0;
  virtual void set_underline(bool underline) = 0;
};

class Hyperlink {
 public:
  virtual ~Hyperlink() = default;
  // The address as stored; a "#" may come back encoded as "%23".
  virtual std::string address() = 0;
  // Address = value: the link then points at `address` (a path as
  // Hyperlinks.Add takes it), its sub-address kept.
  virtual void set_address(const std::string& address) = 0;
  virtual void remove() = 0;  // Delete(): the text stays, the link goes
  virtual std::unique_ptr<Range> range() = 0;
};

class Hyperlinks {
 public:
  virtual ~Hyperlinks() = default;
  // Hyperlinks.Add(Anchor, Address, SubAddress, TextToDisplay, ScreenTip).
  virtual std::unique_ptr<Hyperlink> add(Range& anchor, const std::string& address,
                                         const std::optional<std::string>& sub_address,
                                         const std::string& text_to_display,
                                         const std::string& screen_tip) = 0;
};

class Range {
 public:
  virtual ~Range() = default;
  virtual std::string text() = 0;  // UTF-8
  virtual long start() = 0;
  virtual long end() = 0;
  virtual void set_start(long position) = 0;
  virtual void set_end(long position) = 0;
  virtual std::unique_ptr<Range> duplicate() = 0;
  // Find.Execute(FindText, MatchCase, MatchWholeWord, MatchWildcards, Forward,
  // Wrap): true when found, the range then covering the first occurrence.
  virtual bool find_execute(const std::string& find_text, bool match_case, bool match_whole_word,
                            bool match_wildcards, bool forward, int wrap) = 0;
  virtual Hyperlinks& hyperlinks() = 0;
  virtual Font& font() = 0;
};

// Paragraphs, Footnotes and Endnotes: Count and the Range of item (i), i from 1.
class StoryItems {
 public:
  virtual ~StoryItems() = default;
  virtual long count() = 0;
  virtual std::unique_ptr<Range> item_range(long index) = 0;
};

class Document {
 public:
  virtual ~Document() = default;
  virtual std::string name() = 0;
  virtual void save_as2(const std::string& path) = 0;  // the document then stands for that file
  virtual void save() = 0;
  virtual void close(bool save_changes) = 0;
  virtual StoryItems& paragraphs() = 0;
  virtual StoryItems& footnotes() = 0;
  virtual StoryItems& endnotes() = 0;
  // The Hyperlinks of every story (main text, footnotes, endnotes), in order.
  virtual std::vector<std::unique_ptr<Hyperlink>> every_hyperlink() = 0;
  // BuiltInDocumentProperties(name).Value = value.
  virtual void set_builtin_property(const std::string& name, const std::string& value) = 0;
  // ExportAsFixedFormat(OutputFileName, ExportFormat): 17 is PDF.
  virtual void export_as_fixed_format(const std::string& output_file_name, int export_format) = 0;
  // PrintOut(OutputFileName, PrintToFile).
  virtual void print_out(const std::string& output_file_name, bool print_to_file) = 0;
};

class Documents {
 public:
  virtual ~Documents() = default;
  virtual long count() = 0;
  virtual std::shared_ptr<Document> item(long index) = 0;  // from 1
  virtual std::shared_ptr<Document> open(const std::string& path, bool read_only) = 0;
  virtual std::shared_ptr<Document> add() = 0;
};

// Application members and Options members are reached by name, as a
// late-bound client does: "Visible", "DisplayAlerts", "ScreenUpdating",
// "EnableEvents"; Options "CheckGrammarAsYouType", "CheckSpellingAsYouType",
// "SuggestSpellingCorrections", "AutoFormatAsYouTypeApplyHeadings",
// "AutoFormatAsYouTypeApplyBulletedLists", "AutoFormatAsYouTypeApplyNumberedLists".
class Application {
 public:
  virtual ~Application() = default;
  virtual bool get_property(const std::string& name) = 0;
  virtual void set_property(const std::string& name, bool value) = 0;
  virtual bool get_option(const std::string& name) = 0;
  virtual void set_option(const std::string& name, bool value) = 0;
  virtual Documents& documents() = 0;
  virtual std::string active_printer() = 0;
  virtual void set_active_printer(const std::string& printer) = 0;
  virtual void quit(bool save_changes) = 0;
};

// Creates the application for a programmatic identifier ("Word.Application").
// Throws when no application answers to it.
std::unique_ptr<Application> create_application(const std::string& prog_id);

}  // namespace parvello::word

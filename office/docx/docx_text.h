// The text model of a WordprocessingML paragraph: what a Range's Text shows
// and which XML node holds each of its characters.
//
// A paragraph's text is its visible characters followed by the paragraph mark
// "\r": the text of its runs, tabs as "\t", line breaks as "\v", the results
// of fields (never their codes, for complex and simple fields alike),
// inserted revisions but not deleted ones, and the text inside hyperlinks,
// smart tags, custom XML and content controls. Everything else that Word
// counts as a character stands as exactly one placeholder character: "\x02"
// for a note reference mark, "\x01" for a picture, drawing, embedded object or
// equation, a symbol as its own code point. So a position plus an offset into
// the text always addresses the character at that offset, and every
// character maps back to the node that holds it (a TextPiece).
//
// Positions count characters (code points), never bytes.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "office/opc/conformance.h"

namespace parvello::office {

// The prefixes that one WordprocessingML part uses for its namespaces, in
// either conformance class. Elements are named with the prefix the part's
// root carries (none when the part uses a default namespace); attributes,
// which cannot take a default namespace, with a named prefix, declared on
// the root when the part has none.
class WordNames {
 public:
  // Throws OfficeError when the part is not WordprocessingML.
  WordNames(pugi::xml_node root, const std::string& part_name);

  // The part's conformance class, by its WordprocessingML namespace.
  Conformance conformance() const { return conformance_; }

  // The local name of a WordprocessingML element, or "" for any other.
  const char* w_local(pugi::xml_node node) const;
  bool is_w(pugi::xml_node node, const char* local) const;
  bool is_math(pugi::xml_node node) const;  // m:oMath, m:oMathPara
  bool is_alternate_content(pugi::xml_node node) const;
  bool is_choice(pugi::xml_node node) const;

  std::string element(const char* local) const { return w_ + local; }
  std::string attribute(const char* local) const { return w_attr_ + local; }

 private:
  std::string w_;       // element prefix: "w:" or "" (default namespace)
  std::string w_attr_;  // attribute prefix, always named
  std::string m_;
  std::string mc_;
  Conformance conformance_ = Conformance::transitional;
  bool has_m_ = false;
  bool has_mc_ = false;
};

// The fields open at a point of a story, outermost first: false while in the
// field's code, true once its result has begun.
struct FieldState {
  std::vector<bool> open;
  bool visible() const;
  bool inside() const { return !open.empty(); }
};

// One stretch of a paragraph's text and the node that holds it.
struct TextPiece {
  pugi::xml_node node;       // a w:t, or the element that stands for one character
  pugi::xml_node run;        // the w:r around `node`; empty for an equation
  pugi::xml_node hyperlink;  // the w:hyperlink around it, if any
  std::size_t first = 0;     // offset of its first character in the paragraph
  std::size_t length = 0;    // characters
  std::size_t byte_first = 0;
  bool in_field = false;  // inside a field's result
};

// The text of a paragraph and the pieces that hold it. Edits keep it in step
// with the XML piece by piece (docx_edit.h), so a paragraph that receives
// thousands of links is never read again as a whole.
struct ParagraphText {
  std::string text;         // UTF-8, ends with "\r"
  std::size_t length = 0;   // characters, the "\r" included
  // By the offset of their first character. A map, so that splitting one
  // piece in a paragraph of tens of thousands costs the same as in one of ten.
  std::map<std::size_t, TextPiece> pieces;

  // The piece holding character `offset`, or nullptr (the paragraph mark).
  const TextPiece* piece_at(std::size_t offset) const;
  TextPiece* piece_at(std::size_t offset);

  // The byte offset in `text` of character `offset` (0 <= offset <= length).
  std::size_t byte_of(std::size_t offset) const;
  // Characters [first, last) of `text`.
  std::string slice(std::size_t first, std::size_t last) const;

  // Records where every kCharsPerMark-th character begins, so that byte_of
  // never scans more than that many characters; called once the text is read.
  void mark_characters();

 private:
  static constexpr std::size_t kCharsPerMark = 64;
  std::vector<std::size_t> marks_;  // byte offset of character n * kCharsPerMark
};

// Reads paragraph `p`. `fields` holds the fields open where the paragraph
// begins (a field may span paragraphs) and is left as they stand at its end.
ParagraphText read_paragraph(const WordNames& names, pugi::xml_node p, FieldState& fields);

// Appends the paragraphs of a story container (w:body, w:footnote,
// w:endnote) in document order: those in tables and content controls
// included, those in text boxes (paragraphs inside paragraphs) not.
void collect_paragraphs(const WordNames& names, pugi::xml_node container,
                        std::vector<pugi::xml_node>& out);

}  // namespace parvello::office

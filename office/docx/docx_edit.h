// Structural edits inside one paragraph: splitting runs at character
// positions and wrapping a stretch of text in a new hyperlink element.
//
// A hyperlink element must wrap whole runs, and its parent must be an element
// that may hold one (the paragraph, a content control's content, a smart tag,
// custom XML). So a wrap splits the runs at the anchor's bounds (each half
// keeps the run's properties), then splits the wrappers between the runs and
// that parent where they may be split (tracked insertions, smart tags, custom
// XML). Where they may not (a content control, a field, an existing
// hyperlink) the wrap is refused before anything is touched, so a refused
// wrap leaves the paragraph exactly as it was.
//
// The editor keeps the paragraph's text model (docx_text.h) in step with
// every split and wrap it makes, touching only the pieces of the characters
// it edits, and never reads the paragraph again: a link costs the same in a
// paragraph of ten citations as in one of ten thousand.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "office/docx/docx_text.h"

namespace parvello::office {

class ParagraphEditor {
 public:
  // `entry` is the field state at the paragraph's start and `text` the
  // paragraph's current text; `fresh_id` gives an unused w:id for a split
  // tracked change.
  ParagraphEditor(const WordNames& names, pugi::xml_node paragraph, FieldState entry,
                  ParagraphText text, std::function<std::string()> fresh_id);

  // The paragraph's text as it stands after the edits so far.
  const ParagraphText& text() const { return text_; }
  ParagraphText take_text() { return std::move(text_); }
  // Reads the paragraph again, after its text was changed by other means
  // (a display text that replaces the anchor's).
  void reread();

  // Wraps characters [first, last) (first < last, the paragraph mark
  // excluded) in a new w:hyperlink without attributes and returns it. Throws
  // OfficeError, having changed nothing, when the anchor lies in an existing
  // hyperlink or a field, or would cut through an element that must not be
  // split.
  pugi::xml_node wrap_in_hyperlink(std::size_t first, std::size_t last);

  // Inserts a new, empty w:hyperlink before character `offset` (the
  // paragraph mark included) and returns it; refused like a wrap.
  pugi::xml_node insert_hyperlink(std::size_t offset);

  // Splits runs so that characters [first, last) are held by whole runs, and
  // returns those runs.
  std::vector<pugi::xml_node> isolate_runs(std::size_t first, std::size_t last);

 private:
  pugi::xml_node holder_of(pugi::xml_node start_leaf, pugi::xml_node end_leaf) const;
  void check_start(std::size_t offset, pugi::xml_node holder);
  void check_end(std::size_t last_char, pugi::xml_node holder);
  void check_no_hyperlink_between(pugi::xml_node from, pugi::xml_node to) const;
  pugi::xml_node isolate_start(std::size_t offset);
  pugi::xml_node isolate_end(std::size_t last_char);
  pugi::xml_node lift_start(pugi::xml_node leaf, pugi::xml_node parent);
  pugi::xml_node lift_end(pugi::xml_node leaf, pugi::xml_node parent);
  pugi::xml_node split_text(TextPiece& piece, std::size_t chars);
  pugi::xml_node split_run_before(pugi::xml_node run, pugi::xml_node from, std::size_t first_moved);
  void mark_hyperlink(std::size_t first, std::size_t last, pugi::xml_node hyperlink);
  pugi::xml_node clone_wrapper(pugi::xml_node wrapper, bool before);
  bool may_hold_hyperlink(pugi::xml_node element) const;
  bool is_property(pugi::xml_node element) const;
  bool has_content_before(pugi::xml_node node) const;
  bool has_content_after(pugi::xml_node node) const;
  void check_splittable(pugi::xml_node wrapper) const;

  const WordNames& names_;
  pugi::xml_node paragraph_;
  FieldState entry_;
  std::function<std::string()> fresh_id_;
  ParagraphText text_;
};

}  // namespace parvello::office

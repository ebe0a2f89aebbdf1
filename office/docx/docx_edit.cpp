#include "office/docx/docx_edit.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "office/opc/package.h"

namespace parvello::office {

namespace {

bool is_one_of(const char* local, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(),
                     [local](const char* name) { return std::strcmp(local, name) == 0; });
}

pugi::xml_node next_element(pugi::xml_node node) {
  for (node = node.next_sibling(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_element) return node;
  }
  return node;
}

// The node after `node` in document order, not descending into it when
// `into` is false.
pugi::xml_node next_in_order(pugi::xml_node node, bool into) {
  if (into && node.first_child()) return node.first_child();
  for (; node; node = node.parent()) {
    if (node.next_sibling()) return node.next_sibling();
  }
  return node;
}

void preserve_space(pugi::xml_node t) {
  pugi::xml_attribute space = t.attribute("xml:space");
  if (!space) space = t.append_attribute("xml:space");
  space.set_value("preserve");
}

}  // namespace

ParagraphEditor::ParagraphEditor(const WordNames& names, pugi::xml_node paragraph, FieldState entry,
                                 ParagraphText text, std::function<std::string()> fresh_id)
    : names_(names),
      paragraph_(paragraph),
      entry_(std::move(entry)),
      fresh_id_(std::move(fresh_id)),
      text_(std::move(text)) {}

void ParagraphEditor::reread() {
  FieldState fields = entry_;
  text_ = read_paragraph(names_, paragraph_, fields);
}

pugi::xml_node ParagraphEditor::wrap_in_hyperlink(std::size_t first, std::size_t last) {
  // Everything that may refuse the wrap is checked before the first change.
  const TextPiece* first_piece = text_.piece_at(first);
  const TextPiece* last_piece = text_.piece_at(last - 1);
  for (auto it = text_.pieces.find(first_piece->first); it != text_.pieces.end() && it->first < last; ++it) {
    if (it->second.hyperlink) throw OfficeError("The hyperlink would nest inside an existing hyperlink");
  }
  if (first_piece->in_field || last_piece->in_field) {
    throw OfficeError("The hyperlink would cut through a field");
  }
  pugi::xml_node start_leaf = first_piece->run ? first_piece->run : first_piece->node;
  pugi::xml_node end_leaf = last_piece->run ? last_piece->run : last_piece->node;
  check_no_hyperlink_between(start_leaf, end_leaf);
  pugi::xml_node holder = holder_of(start_leaf, end_leaf);
  check_start(first, holder);
  check_end(last - 1, holder);

  // Splitting runs keeps their parents, so the holder stays the same.
  start_leaf = isolate_start(first);
  end_leaf = isolate_end(last - 1);
  pugi::xml_node from = lift_start(start_leaf, holder);
  pugi::xml_node to = lift_end(end_leaf, holder);
  pugi::xml_node hyperlink = holder.insert_child_before(names_.element("hyperlink").c_str(), from);
  for (pugi::xml_node node = from; node;) {
    pugi::xml_node next = node.next_sibling();
    hyperlink.append_move(node);
    if (node == to) break;
    node = next;
  }
  mark_hyperlink(first, last, hyperlink);
  return hyperlink;
}

pugi::xml_node ParagraphEditor::insert_hyperlink(std::size_t offset) {
  std::string name = names_.element("hyperlink");
  if (offset + 1 >= text_.length) return paragraph_.append_child(name.c_str());
  const TextPiece* piece = text_.piece_at(offset);
  if (piece->hyperlink) throw OfficeError("The hyperlink would nest inside an existing hyperlink");
  if (piece->in_field) throw OfficeError("The hyperlink would cut through a field");
  check_start(offset, paragraph_);
  pugi::xml_node from = lift_start(isolate_start(offset), paragraph_);
  return paragraph_.insert_child_before(name.c_str(), from);
}

std::vector<pugi::xml_node> ParagraphEditor::isolate_runs(std::size_t first, std::size_t last) {
  std::vector<pugi::xml_node> runs;
  if (first >= last) return runs;
  isolate_start(first);
  isolate_end(last - 1);
  for (auto it = text_.pieces.lower_bound(first); it != text_.pieces.end() && it->first < last; ++it) {
    pugi::xml_node run = it->second.run;
    if (run && (runs.empty() || runs.back() != run)) runs.push_back(run);
  }
  return runs;
}

// The lowest element above both leaves that may hold a hyperlink.
pugi::xml_node ParagraphEditor::holder_of(pugi::xml_node start_leaf, pugi::xml_node end_leaf) const {
  std::vector<pugi::xml_node> above_start;
  for (pugi::xml_node n = start_leaf.parent(); n; n = n.parent()) {
    above_start.push_back(n);
    if (n == paragraph_) break;
  }
  pugi::xml_node holder = end_leaf.parent();
  while (std::find(above_start.begin(), above_start.end(), holder) == above_start.end()) {
    holder = holder.parent();
  }
  while (!may_hold_hyperlink(holder)) holder = holder.parent();
  return holder;
}

// Refuses when beginning a hyperlink at character `offset` would split a
// wrapper that must stay whole. A wrapper between the run and the holder is
// split when something precedes the run inside it, or when a wrapper below
// it was split (the first half then precedes).
void ParagraphEditor::check_start(std::size_t offset, pugi::xml_node holder) {
  const TextPiece* piece = text_.piece_at(offset);
  pugi::xml_node node = piece->run ? piece->run : piece->node;
  bool split = piece->run && (offset > piece->first || has_content_before(piece->node));
  for (; node.parent() != holder; node = node.parent()) {
    split = split || has_content_before(node);
    if (split) check_splittable(node.parent());
  }
}

// The mirror of check_start for a hyperlink that ends with `last_char`.
void ParagraphEditor::check_end(std::size_t last_char, pugi::xml_node holder) {
  const TextPiece* piece = text_.piece_at(last_char);
  pugi::xml_node node = piece->run ? piece->run : piece->node;
  bool split = piece->run && (last_char + 1 < piece->first + piece->length || has_content_after(piece->node));
  for (; node.parent() != holder; node = node.parent()) {
    split = split || has_content_after(node);
    if (split) check_splittable(node.parent());
  }
}

// Refuses a wrap that would take in a hyperlink without text (one that only
// marks a place), which the character checks cannot see.
void ParagraphEditor::check_no_hyperlink_between(pugi::xml_node from, pugi::xml_node to) const {
  if (from == to) return;
  const std::string name = names_.element("hyperlink");
  for (pugi::xml_node node = next_in_order(from, false); node && node != to; node = next_in_order(node, true)) {
    if (name == node.name()) throw OfficeError("The hyperlink would nest inside an existing hyperlink");
  }
}

// Splits so that character `offset` begins a run of its own, and returns
// that run (or the equation that is that character).
pugi::xml_node ParagraphEditor::isolate_start(std::size_t offset) {
  TextPiece* piece = text_.piece_at(offset);
  if (!piece->run) return piece->node;
  pugi::xml_node run = piece->run;
  pugi::xml_node node = offset > piece->first ? split_text(*piece, offset - piece->first) : piece->node;
  return split_run_before(run, node, offset);
}

// Splits so that character `last_char` ends a run, and returns that run.
pugi::xml_node ParagraphEditor::isolate_end(std::size_t last_char) {
  TextPiece* piece = text_.piece_at(last_char);
  if (!piece->run) return piece->node;
  pugi::xml_node run = piece->run;
  pugi::xml_node node = piece->node;
  if (last_char + 1 < piece->first + piece->length) split_text(*piece, last_char + 1 - piece->first);
  pugi::xml_node after = next_element(node);
  if (after) split_run_before(run, after, last_char + 1);
  return run;
}

// Splits the w:t of `piece` after its first `chars` characters; the rest
// goes to a new w:t right after it, which is returned, with a piece of its
// own.
pugi::xml_node ParagraphEditor::split_text(TextPiece& piece, std::size_t chars) {
  pugi::xml_node t = piece.node;
  const std::size_t cut = text_.byte_of(piece.first + chars) - piece.byte_first;
  pugi::xml_node rest = t.parent().insert_child_after(t.name(), t);
  for (pugi::xml_attribute attribute : t.attributes()) {
    rest.append_attribute(attribute.name()).set_value(attribute.value());
  }
  preserve_space(t);
  preserve_space(rest);
  const char* value = t.text().get();
  rest.text().set(value + cut);
  const std::string kept(value, cut);
  t.text().set(kept.c_str());

  TextPiece second = piece;
  second.node = rest;
  second.first = piece.first + chars;
  second.length = piece.length - chars;
  second.byte_first = piece.byte_first + cut;
  piece.length = chars;
  text_.pieces.emplace(second.first, second);
  return rest;
}

// Moves `from` and everything after it into a new run right after `run`,
// with the same properties; returns the run that now begins with `from`.
// The pieces from character `first_moved` on that `run` held now belong to
// the new run.
pugi::xml_node ParagraphEditor::split_run_before(pugi::xml_node run, pugi::xml_node from,
                                                 std::size_t first_moved) {
  if (!has_content_before(from)) return run;
  pugi::xml_node second = clone_wrapper(run, false);
  for (pugi::xml_node node = from; node;) {
    pugi::xml_node next = node.next_sibling();
    second.append_move(node);
    node = next;
  }
  for (auto it = text_.pieces.lower_bound(first_moved); it != text_.pieces.end() && it->second.run == run; ++it) {
    it->second.run = second;
  }
  return second;
}

void ParagraphEditor::mark_hyperlink(std::size_t first, std::size_t last, pugi::xml_node hyperlink) {
  for (auto it = text_.pieces.lower_bound(first); it != text_.pieces.end() && it->first < last; ++it) {
    it->second.hyperlink = hyperlink;
  }
}

// Splits the wrappers between `leaf` and `parent` so that the child of
// `parent` that holds `leaf` begins with it; returns that child.
pugi::xml_node ParagraphEditor::lift_start(pugi::xml_node leaf, pugi::xml_node parent) {
  pugi::xml_node node = leaf;
  while (node.parent() != parent) {
    pugi::xml_node wrapper = node.parent();
    if (has_content_before(node)) {
      check_splittable(wrapper);
      std::vector<pugi::xml_node> before;
      for (pugi::xml_node n = wrapper.first_child(); n != node; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || !is_property(n)) before.push_back(n);
      }
      pugi::xml_node first_part = clone_wrapper(wrapper, true);
      for (pugi::xml_node n : before) first_part.append_move(n);
    }
    node = wrapper;
  }
  return node;
}

// The mirror of lift_start: the child of `parent` that holds `leaf` ends
// with it.
pugi::xml_node ParagraphEditor::lift_end(pugi::xml_node leaf, pugi::xml_node parent) {
  pugi::xml_node node = leaf;
  while (node.parent() != parent) {
    pugi::xml_node wrapper = node.parent();
    if (has_content_after(node)) {
      check_splittable(wrapper);
      std::vector<pugi::xml_node> after;
      for (pugi::xml_node n = node.next_sibling(); n; n = n.next_sibling()) after.push_back(n);
      pugi::xml_node last_part = clone_wrapper(wrapper, false);
      for (pugi::xml_node n : after) last_part.append_move(n);
    }
    node = wrapper;
  }
  return node;
}

// An empty copy of `wrapper` (its attributes and properties) placed before
// or after it. A tracked change gets an id of its own.
pugi::xml_node ParagraphEditor::clone_wrapper(pugi::xml_node wrapper, bool before) {
  pugi::xml_node parent = wrapper.parent();
  pugi::xml_node clone = before ? parent.insert_child_before(wrapper.name(), wrapper)
                                : parent.insert_child_after(wrapper.name(), wrapper);
  for (pugi::xml_attribute attribute : wrapper.attributes()) {
    clone.append_attribute(attribute.name()).set_value(attribute.value());
  }
  if (is_one_of(names_.w_local(wrapper), {"ins", "moveTo"})) {
    pugi::xml_attribute id = clone.attribute(names_.attribute("id").c_str());
    if (id) id.set_value(fresh_id_().c_str());
  }
  for (pugi::xml_node child : wrapper.children()) {
    if (child.type() == pugi::node_element && is_property(child)) clone.append_copy(child);
  }
  return clone;
}

bool ParagraphEditor::may_hold_hyperlink(pugi::xml_node element) const {
  return element == paragraph_ ||
         is_one_of(names_.w_local(element), {"sdtContent", "smartTag", "customXml", "dir", "bdo"});
}

bool ParagraphEditor::is_property(pugi::xml_node element) const {
  return is_one_of(names_.w_local(element),
                   {"rPr", "pPr", "smartTagPr", "customXmlPr", "sdtPr", "sdtEndPr"});
}

bool ParagraphEditor::has_content_before(pugi::xml_node node) const {
  for (pugi::xml_node n = node.previous_sibling(); n; n = n.previous_sibling()) {
    if (n.type() == pugi::node_element && !is_property(n)) return true;
  }
  return false;
}

bool ParagraphEditor::has_content_after(pugi::xml_node node) const {
  return static_cast<bool>(next_element(node));
}

void ParagraphEditor::check_splittable(pugi::xml_node wrapper) const {
  const char* local = names_.w_local(wrapper);
  if (is_one_of(local, {"ins", "moveTo", "smartTag", "customXml", "dir", "bdo"})) return;
  if (is_one_of(local, {"sdt", "sdtContent"})) {
    throw OfficeError("The hyperlink would cut through a content control");
  }
  if (is_one_of(local, {"hyperlink"})) {
    throw OfficeError("The hyperlink would nest inside an existing hyperlink");
  }
  if (is_one_of(local, {"fldSimple"})) throw OfficeError("The hyperlink would cut through a field");
  throw OfficeError(std::string("The hyperlink would cut through a ") + wrapper.name() + " element");
}

}  // namespace parvello::office

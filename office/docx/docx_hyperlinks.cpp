// Hyperlinks and character formatting of a DocxDocument.
//
// Every edit works on one paragraph and rebuilds only that paragraph's text
// map. A refused anchor leaves the document exactly as it was.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/text.h"
#include "office/docx/docx_document.h"
#include "office/opc/content_types.h"
#include "office/docx/docx_edit.h"
#include "office/docx/docx_run_properties.h"
#include "office/opc/hyperlink_target.h"

namespace parvello::office {

namespace {

pugi::xml_node first_run(const WordNames& names, pugi::xml_node under) {
  std::string run = names.element("r");
  return under.find_node([&](pugi::xml_node n) { return run == n.name(); });
}

std::vector<pugi::xml_node> runs_under(const WordNames& names, pugi::xml_node under) {
  struct Collector : pugi::xml_tree_walker {
    std::string name;
    std::vector<pugi::xml_node> runs;
    bool for_each(pugi::xml_node& node) override {
      if (name == node.name()) runs.push_back(node);
      return true;
    }
  } collector;
  collector.name = names.element("r");
  under.traverse(collector);
  return collector.runs;
}

// Replaces what the hyperlink shows by one run of `text`, formatted like
// `model` (a run, possibly empty).
void show_text(const WordNames& names, pugi::xml_node hyperlink, pugi::xml_node model,
               const std::string& text) {
  pugi::xml_node properties = model.child(names.element("rPr").c_str());
  pugi::xml_node keep = properties ? hyperlink.append_copy(properties) : pugi::xml_node();
  while (hyperlink.first_child() != keep) hyperlink.remove_child(hyperlink.first_child());
  pugi::xml_node run = hyperlink.append_child(names.element("r").c_str());
  if (keep) run.append_move(keep);
  pugi::xml_node t = run.append_child(names.element("t").c_str());
  t.append_attribute("xml:space").set_value("preserve");
  t.text().set(text.c_str());
}

}  // namespace

HyperlinkRef DocxDocument::add_hyperlink(Story which, Span anchor, const std::string& address,
                                         const std::optional<std::string>& sub_address,
                                         const std::string& display_text,
                                         const std::string& tooltip) {
  // A file name may hold control characters, which XML cannot: the target
  // escapes them, the texts leave them out.
  const std::string text_to_display = without_control_characters(display_text);
  const std::string screen_tip = without_control_characters(tooltip);
  StoryModel& s = story(which);
  if (s.paragraphs.empty() || anchor.start < 0 || anchor.end < anchor.start || anchor.end > s.length) {
    throw OfficeError("The hyperlink anchor lies outside the text");
  }
  std::size_t index = paragraph_at(s, anchor.start);
  Paragraph& p = s.paragraphs[index];
  std::size_t first = static_cast<std::size_t>(anchor.start - p.start);
  std::size_t last = static_cast<std::size_t>(anchor.end - p.start);
  if (last > p.text.length) throw OfficeError("The hyperlink anchor spans two paragraphs");
  last = std::min(last, p.text.length - 1);  // a paragraph mark is never part of a link
  first = std::min(first, last);
  std::string shown = p.text.slice(first, last);
  // Compared as the texts are written: a line break or tab of the anchor
  // is no reason to write its text anew.
  bool replace = first == last ? !text_to_display.empty()
                               : !text_to_display.empty() &&
                                     !equals_ignore_case(text_to_display, without_control_characters(shown));

  // Whatever may fail is done before the paragraph changes: the parts the
  // link touches are read (the styles part must be WordprocessingML, since
  // the hyperlink style goes into it after the edit), the anchor is checked
  // by the editor.
  part(kContentTypesPart);
  if (!hyperlink_style_) {
    if (XmlPart* styles = styles_part_if_any()) WordNames(styles->root(), styles->name());
  }
  Relationships& rels = relationships(s.part_name);

  const std::size_t length_before = p.text.length;
  ParagraphEditor editor(*s.names, p.node, p.entry, std::move(p.text), [this] { return fresh_revision_id(); });
  pugi::xml_document scratch;
  pugi::xml_node model;
  pugi::xml_node hyperlink;
  try {
    if (first < last) {
      hyperlink = editor.wrap_in_hyperlink(first, last);
      model = first_run(*s.names, hyperlink);
    } else {
      const TextPiece* before = first > 0 ? editor.text().piece_at(first - 1) : nullptr;
      const TextPiece* after = editor.text().piece_at(first);
      model = before ? before->run : after ? after->run : pugi::xml_node();
      model = scratch.append_copy(model);  // its properties, kept apart from the edits
      hyperlink = editor.insert_hyperlink(first);
    }
  } catch (...) {
    p.text = editor.take_text();  // unchanged: a refused anchor touches nothing
    throw;
  }
  if (replace) show_text(*s.names, hyperlink, model, text_to_display);
  std::string style = hyperlink_style_id();
  for (pugi::xml_node run : runs_under(*s.names, hyperlink)) set_run_style(*s.names, run, style);
  std::string r = declare_named_prefix(part(s.part_name).root(),
                                       namespaces::kRelationships.in(s.names->conformance()), "r");
  std::string id = rels.add(relationship_types::kHyperlink, office::hyperlink_target(address, sub_address), true);
  hyperlink.append_attribute((r + "id").c_str()).set_value(id.c_str());
  if (!screen_tip.empty()) {
    hyperlink.append_attribute(s.names->attribute("tooltip").c_str()).set_value(screen_tip.c_str());
  }
  part(s.part_name).mark_dirty();
  // The editor kept the text in step with its splits; a replaced display
  // text is read again.
  if (replace) editor.reread();
  p.text = editor.take_text();
  if (p.text.length != length_before) recompute_starts(s);
  added_links_[{which, id}] = AddedLink{hyperlink, first};
  return {which, index, id};
}

namespace {

// Whether `hyperlink` refers to the relationship `id` (through "r:id", with
// whatever prefix the part gives the relationships namespace).
bool refers_to(pugi::xml_node hyperlink, const std::string& id) {
  for (pugi::xml_attribute attribute : hyperlink.attributes()) {
    const std::string_view name = attribute.name();
    if (name.size() > 3 && name.substr(name.size() - 3) == ":id" && id == attribute.value()) return true;
  }
  return false;
}

}  // namespace

// Links added in this session are found directly; a link of a document
// opened again is looked for in its paragraph.
pugi::xml_node DocxDocument::hyperlink_node(const HyperlinkRef& link) const {
  if (link.paragraph < story(link.story).paragraphs.size()) {
    auto added = added_links_.find({link.story, link.relationship_id});
    if (added != added_links_.end()) return added->second.node;
    for (const auto& [offset, piece] : story(link.story).paragraphs[link.paragraph].text.pieces) {
      if (piece.hyperlink && refers_to(piece.hyperlink, link.relationship_id)) return piece.hyperlink;
    }
  }
  throw OfficeError("The hyperlink no longer exists");
}

std::string DocxDocument::hyperlink_target(const HyperlinkRef& link) {
  hyperlink_node(link);
  std::optional<std::string> target =
      relationships(story(link.story).part_name).target_of(link.relationship_id);
  if (!target) throw OfficeError("The hyperlink has no target");
  return *target;
}

std::string DocxDocument::hyperlink_address(const HyperlinkRef& link) {
  return address_of_target(hyperlink_target(link));
}

Span DocxDocument::hyperlink_span(const HyperlinkRef& link) const {
  pugi::xml_node node = hyperlink_node(link);
  const Paragraph& p = story(link.story).paragraphs[link.paragraph];
  const auto& pieces = p.text.pieces;
  // The link's pieces are contiguous; they begin where the link began unless
  // a replaced display text has moved them since.
  auto added = added_links_.find({link.story, link.relationship_id});
  auto first = added == added_links_.end() ? pieces.end() : pieces.find(added->second.offset);
  if (first == pieces.end() || first->second.hyperlink != node) {
    first = std::find_if(pieces.begin(), pieces.end(), [&](const auto& entry) { return entry.second.hyperlink == node; });
  }
  if (first == pieces.end()) return {p.start, p.start};
  auto last = first;
  for (auto next = std::next(first); next != pieces.end() && next->second.hyperlink == node; ++next) last = next;
  const long end = static_cast<long>(last->first + last->second.length);
  return {p.start + static_cast<long>(first->first), p.start + end};
}

namespace {

// The relationship id a hyperlink element names ("r:id"), or "".
std::string relationship_id_of(pugi::xml_node hyperlink) {
  for (pugi::xml_attribute attribute : hyperlink.attributes()) {
    const std::string_view name = attribute.name();
    if (name.size() > 3 && name.substr(name.size() - 3) == ":id") return attribute.value();
  }
  return "";
}

}  // namespace

std::vector<HyperlinkRef> DocxDocument::hyperlinks() const {
  std::vector<HyperlinkRef> links;
  for (Story which : {Story::main, Story::footnotes, Story::endnotes}) {
    const StoryModel& s = story(which);
    for (std::size_t index = 0; index < s.paragraphs.size(); ++index) {
      pugi::xml_node previous;
      for (const auto& [offset, piece] : s.paragraphs[index].text.pieces) {
        if (!piece.hyperlink || piece.hyperlink == previous) continue;
        previous = piece.hyperlink;
        std::string id = relationship_id_of(piece.hyperlink);
        if (!id.empty()) links.push_back({which, index, std::move(id)});
      }
    }
  }
  return links;
}

void DocxDocument::set_hyperlink_address(const HyperlinkRef& link, const std::string& address) {
  const std::string target = hyperlink_target(link);
  const std::size_t hash = target.find('#');
  std::optional<std::string> sub_address;
  if (hash != std::string::npos) sub_address = target.substr(hash + 1);
  relationships(story(link.story).part_name)
      .set_target(link.relationship_id, office::hyperlink_target(address, sub_address));
}

void DocxDocument::remove_hyperlink(const HyperlinkRef& link) {
  pugi::xml_node node = hyperlink_node(link);
  StoryModel& s = story(link.story);
  std::string style = hyperlink_style_.value_or("Hyperlink");
  for (pugi::xml_node run : runs_under(*s.names, node)) clear_run_style(*s.names, run, style);
  pugi::xml_node parent = node.parent();
  while (pugi::xml_node child = node.first_child()) parent.insert_move_before(child, node);
  parent.remove_child(node);
  relationships(s.part_name).remove(link.relationship_id);
  added_links_.erase({link.story, link.relationship_id});
  part(s.part_name).mark_dirty();
  reread(s, link.paragraph);
}

template <typename Apply>
void DocxDocument::format_span(Story which, Span span, Apply apply) {
  StoryModel& s = story(which);
  long start = std::clamp(span.start, 0L, s.length);
  long end = std::clamp(span.end, start, s.length);
  if (start == end) return;
  for (std::size_t i = paragraph_at(s, start); i < s.paragraphs.size(); ++i) {
    Paragraph& p = s.paragraphs[i];
    if (p.start >= end) break;
    std::size_t first = static_cast<std::size_t>(std::max(start - p.start, 0L));
    std::size_t last = static_cast<std::size_t>(std::min(end - p.start, static_cast<long>(p.text.length) - 1));
    if (first >= last) continue;
    ParagraphEditor editor(*s.names, p.node, p.entry, std::move(p.text), [this] { return fresh_revision_id(); });
    for (pugi::xml_node run : editor.isolate_runs(first, last)) apply(*s.names, run);
    part(s.part_name).mark_dirty();
    p.text = editor.take_text();
  }
}

void DocxDocument::set_color(Story which, Span span, long word_color) {
  std::string rgb = rgb_of_word_color(word_color);
  format_span(which, span, [&](const WordNames& names, pugi::xml_node run) {
    set_run_color(names, run, rgb);
  });
}

void DocxDocument::set_underline(Story which, Span span, bool underline) {
  format_span(which, span, [&](const WordNames& names, pugi::xml_node run) {
    set_run_underline(names, run, underline ? "single" : "none");
  });
}

// Tracked changes need document-wide unique ids; the first call looks for
// the highest one in the stories' parts.
std::string DocxDocument::fresh_revision_id() {
  if (next_revision_id_ < 0) {
    next_revision_id_ = 0;
    for (StoryModel* s : {&main_, &footnotes_, &endnotes_}) {
      if (!s->names) continue;
      std::string id_name = s->names->attribute("id");
      struct Walker : pugi::xml_tree_walker {
        const std::string* name;
        long* highest;
        bool for_each(pugi::xml_node& node) override {
          if (pugi::xml_attribute id = node.attribute(name->c_str())) {
            *highest = std::max(*highest, std::strtol(id.value(), nullptr, 10));
          }
          return true;
        }
      } walker;
      walker.name = &id_name;
      walker.highest = &next_revision_id_;
      part(s->part_name).doc().traverse(walker);
    }
    ++next_revision_id_;
  }
  return std::to_string(next_revision_id_++);
}

}  // namespace parvello::office

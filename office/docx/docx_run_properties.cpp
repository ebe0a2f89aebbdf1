/*
 * Edits the formatting of a single run directly in its XML. A setter finds or creates the run's
 * rPr, then finds or creates the wanted child at its schema position, and last writes the val
 * attribute. Nothing is kept between calls: the XML tree is the only state, and the caller's
 * WordNames supplies the prefixes. Colours are written as hex text, the form that
 * rgb_of_word_color makes from Word's numeric values.
 */
#include "office/docx/docx_run_properties.h"

#include <array>
#include <cstring>

#include "office/opc/package.h"

namespace parvello::office {

namespace {

// The children of w:rPr in schema order.
constexpr std::array<const char*, 40> kRunPropertyOrder = {
    "rStyle",    "rFonts", "b",         "bCs",        "i",         "iCs",      "caps",
    "smallCaps", "strike", "dstrike",   "outline",    "shadow",    "emboss",   "imprint",
    "noProof",   "snapToGrid", "vanish", "webHidden", "color",     "spacing",  "w",
    "kern",      "position", "sz",      "szCs",       "highlight", "u",        "effect",
    "bdr",       "shd",    "fitText",   "vertAlign",  "rtl",       "cs",       "em",
    "lang",      "eastAsianLayout", "specVanish", "oMath", "rPrChange"};

// Rank of a property in the order; properties of other namespaces (Word
// 2010 extensions) go after the known ones but before a tracked change.
std::size_t rank_of(const WordNames& names, pugi::xml_node property) {
  // w_local gives "" for an element outside the Word namespace, which matches no entry and so
  // falls through to the rank at the end.
  const char* local = names.w_local(property);
  for (std::size_t i = 0; i < kRunPropertyOrder.size(); ++i) {
    if (std::strcmp(local, kRunPropertyOrder[i]) == 0) return i * 2;
  }
  // Known ranks are even, which leaves odd gaps: with 40 entries oMath has 76 and rPrChange 78, so
  // an unknown element gets 77, between the two.
  return (kRunPropertyOrder.size() - 1) * 2 - 1;
}

std::size_t rank_of_name(const char* local) {
  for (std::size_t i = 0; i < kRunPropertyOrder.size(); ++i) {
    if (std::strcmp(local, kRunPropertyOrder[i]) == 0) return i * 2;
  }
  return kRunPropertyOrder.size() * 2;
}

pugi::xml_node run_properties(const WordNames& names, pugi::xml_node run) {
  for (pugi::xml_node child : run.children()) {
    if (names.is_w(child, "rPr")) return child;
  }
  // The schema wants rPr before the run's content, hence prepend rather than append.
  return run.prepend_child(names.element("rPr").c_str());
}

// The property element `local` of the run, created in its place if missing.
pugi::xml_node property(const WordNames& names, pugi::xml_node run, const char* local) {
  pugi::xml_node rpr = run_properties(names, run);
  std::size_t rank = rank_of_name(local);
  for (pugi::xml_node child : rpr.children()) {
    if (child.type() != pugi::node_element) continue;
    if (names.is_w(child, local)) return child;
    // Inserting before the first child of higher rank keeps the order. With b (4) and sz (46)
    // present, a new color (36) passes b and lands before sz.
    if (rank_of(names, child) > rank) return rpr.insert_child_before(names.element(local).c_str(), child);
  }
  return rpr.append_child(names.element(local).c_str());
}

void set_val(const WordNames& names, pugi::xml_node element, const char* value) {
  std::string val = names.attribute("val");
  pugi::xml_attribute attribute = element.attribute(val.c_str());
  if (!attribute) attribute = element.append_attribute(val.c_str());
  attribute.set_value(value);
}

}  // namespace

void set_run_style(const WordNames& names, pugi::xml_node run, const std::string& style_id) {
  set_val(names, property(names, run, "rStyle"), style_id.c_str());
}

void clear_run_style(const WordNames& names, pugi::xml_node run, const std::string& style_id) {
  for (pugi::xml_node rpr : run.children()) {
    if (!names.is_w(rpr, "rPr")) continue;
    pugi::xml_node style = rpr.child(names.element("rStyle").c_str());
    if (style && style_id == style.attribute(names.attribute("val").c_str()).value()) {
      // Only the style element goes; an rPr left empty stays. The loop runs over the run's
      // children, so removing a grandchild does not disturb it.
      rpr.remove_child(style);
    }
  }
}

void set_run_color(const WordNames& names, pugi::xml_node run, const std::string& rgb) {
  pugi::xml_node color = property(names, run, "color");
  // A theme colour would win over the value we write.
  for (const char* theme : {"themeColor", "themeTint", "themeShade"}) {
    color.remove_attribute(names.attribute(theme).c_str());
  }
  set_val(names, color, rgb.c_str());
}

void set_run_underline(const WordNames& names, pugi::xml_node run, const char* kind) {
  set_val(names, property(names, run, "u"), kind);
}

std::string rgb_of_word_color(long bgr) {
  // This must come before the range check, which rejects negative values.
  if (bgr == -16777216) return "auto";
  if (bgr < 0 || bgr > 0xFFFFFF) {
    throw OfficeError("Not a colour value: " + std::to_string(bgr));
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string rgb;
  for (int shift : {0, 8, 16}) {  // red, green, blue
    // The lowest byte is red, so reading upwards gives RGB order: 16711680 is 0xFF0000, whose
    // bytes come out as 00, 00, FF, making "0000FF".
    unsigned byte = (static_cast<unsigned long>(bgr) >> shift) & 0xFF;
    rgb += kHex[byte >> 4];
    rgb += kHex[byte & 0xF];
  }
  return rgb;
}

}  // namespace parvello::office

/*
 * Finds the character style named "Hyperlink" in a styles part, or adds it, and returns its id for
 * use in runs. Existing styles are scanned first, gathering ids on the way, so that a new style
 * can take a free one. A document without a styles part can start from the empty XML built here,
 * which already declares the namespace that the scan needs.
 */
#include "office/docx/docx_styles.h"

#include <cstring>
#include <set>

#include "core/text.h"
#include "office/docx/docx_text.h"

namespace parvello::office {

namespace {

constexpr const char* kHyperlinkStyleName = "Hyperlink";

void append_hyperlink_style(const WordNames& names, pugi::xml_node styles, const std::string& id) {
  auto element = [&](pugi::xml_node parent, const char* local) {
    return parent.append_child(names.element(local).c_str());
  };
  auto val = [&](pugi::xml_node node, const char* value) {
    node.append_attribute(names.attribute("val").c_str()).set_value(value);
  };
  // Children are appended in the order the schema sets for a style, with rPr last, and within rPr
  // color comes before u.
  pugi::xml_node style = element(styles, "style");
  style.append_attribute(names.attribute("type").c_str()).set_value("character");
  style.append_attribute(names.attribute("styleId").c_str()).set_value(id.c_str());
  val(element(style, "name"), kHyperlinkStyleName);
  val(element(style, "uiPriority"), "99");
  element(style, "unhideWhenUsed");
  pugi::xml_node rpr = element(style, "rPr");
  val(element(rpr, "color"), "0563C1");
  val(element(rpr, "u"), "single");
}

}  // namespace

std::string ensure_hyperlink_style(XmlPart& styles) {
  WordNames names(styles.root(), styles.name());
  const std::string type_attr = names.attribute("type");
  const std::string id_attr = names.attribute("styleId");
  const std::string val_attr = names.attribute("val");
  std::set<std::string> ids;
  for (pugi::xml_node style : styles.root().children()) {
    if (!names.is_w(style, "style")) continue;
    std::string id = style.attribute(id_attr.c_str()).value();
    // Ids are collected before the type check because a style id must be unique across paragraph,
    // table and character styles alike.
    ids.insert(id);
    if (std::strcmp(style.attribute(type_attr.c_str()).value(), "character") != 0) continue;
    pugi::xml_node name = style.child(names.element("name").c_str());
    // A style without a name element reads as "" here and does not match.
    if (equals_ignore_case_ascii(name.attribute(val_attr.c_str()).value(), kHyperlinkStyleName)) {
      return id;
    }
  }
  std::string id = kHyperlinkStyleName;
  // If another style holds the id "Hyperlink", the next tries are "Hyperlink1", "Hyperlink2" and
  // so on.
  for (int n = 1; ids.count(id) != 0; ++n) id = kHyperlinkStyleName + std::to_string(n);
  append_hyperlink_style(names, styles.root(), id);
  // Reached only when a style was added; finding an existing one leaves the part unmarked.
  styles.mark_dirty();
  return id;
}

std::string new_styles_part_xml(Conformance conformance) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<w:styles xmlns:w=\"" + namespaces::kWordprocessingml.in(conformance) + "\"/>";
}

}  // namespace parvello::office

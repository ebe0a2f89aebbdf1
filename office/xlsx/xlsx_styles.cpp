#include "office/xlsx/xlsx_styles.h"

#include <cstring>
#include <vector>

#include "office/opc/package.h"
#include "office/opc/xml_order.h"

namespace parvello::office {

namespace {

const std::vector<const char*> kStyleSheetOrder = {
    "numFmts", "fonts",      "fills",  "borders",     "cellStyleXfs", "cellXfs",
    "cellStyles", "dxfs",    "tableStyles", "colors", "extLst"};

const std::vector<const char*> kFontOrder = {"b",       "i",     "strike", "condense", "extend",
                                             "outline", "shadow", "u",     "vertAlign", "sz",
                                             "color",   "name",  "family", "charset",  "scheme"};

std::vector<pugi::xml_node> items(pugi::xml_node list, const char* item) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : list.children()) {
    if (child.type() == pugi::node_element && std::strcmp(local_name(child), item) == 0) {
      found.push_back(child);
    }
  }
  return found;
}

void remove_children(pugi::xml_node parent, const char* local) {
  while (pugi::xml_node child = find_child(parent, local)) parent.remove_child(child);
}

void apply(pugi::xml_node font, const FontChange& change) {
  if (change.argb) {
    remove_children(font, "color");
    ensure_child(font, "color", kFontOrder).append_attribute("rgb").set_value(change.argb->c_str());
  }
  if (change.underline) {
    remove_children(font, "u");
    if (*change.underline) ensure_child(font, "u", kFontOrder);
  }
}

}  // namespace

XlsxStyles::XlsxStyles(XmlPart& part) : part_(&part) {
  if (std::strcmp(local_name(part.root()), "styleSheet") != 0) {
    throw OfficeError("The part " + part.name() + " is not a stylesheet");
  }
}

std::string XlsxStyles::minimal_part_xml(Conformance conformance) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<styleSheet xmlns=\"" + namespaces::kSpreadsheetml.in(conformance) + "\">"
         "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
         "<family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
         "</cellStyleXfs>"
         "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "</cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "</styleSheet>";
}

std::uint32_t XlsxStyles::derive(std::uint32_t xf, const FontChange& change) {
  auto known = derived_.find({xf, change});
  if (known != derived_.end()) return known->second;

  pugi::xml_node root = part_->root();
  pugi::xml_node cell_xfs = ensure_child(root, "cellXfs", kStyleSheetOrder);
  std::vector<pugi::xml_node> formats = items(cell_xfs, "xf");
  const std::string prefix = prefix_of(root);
  if (formats.empty() && xf == 0) {
    pugi::xml_node first = cell_xfs.append_child((prefix + "xf").c_str());
    first.append_attribute("numFmtId").set_value(0);
    first.append_attribute("fontId").set_value(0);
    first.append_attribute("fillId").set_value(0);
    first.append_attribute("borderId").set_value(0);
    formats.push_back(first);
  }
  if (xf >= formats.size()) {
    throw OfficeError("The cell format " + std::to_string(xf) + " does not exist in " + part_->name());
  }
  pugi::xml_node fonts = ensure_child(root, "fonts", kStyleSheetOrder);
  std::vector<pugi::xml_node> font_list = items(fonts, "font");
  if (font_list.empty()) font_list.push_back(fonts.append_child((prefix + "font").c_str()));

  pugi::xml_node format = formats[xf];
  std::uint32_t font_id = format.attribute("fontId").as_uint(0);
  if (font_id >= font_list.size()) font_id = 0;

  pugi::xml_node font = fonts.insert_copy_after(font_list[font_id], font_list.back());
  apply(font, change);
  update_count(fonts, "font");

  pugi::xml_node copy = cell_xfs.insert_copy_after(format, formats.back());
  pugi::xml_attribute font_attr = copy.attribute("fontId");
  if (!font_attr) font_attr = copy.append_attribute("fontId");
  font_attr.set_value(static_cast<unsigned>(font_list.size()));
  pugi::xml_attribute apply_font = copy.attribute("applyFont");
  if (!apply_font) apply_font = copy.append_attribute("applyFont");
  apply_font.set_value(1);
  update_count(cell_xfs, "xf");
  part_->mark_dirty();

  const auto index = static_cast<std::uint32_t>(formats.size());
  derived_[{xf, change}] = index;
  return index;
}

}  // namespace parvello::office

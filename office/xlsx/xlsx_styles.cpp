/*
 * Adds fonts and formats to a stylesheet by appending copies, so the indexes that cells and
 * formats already hold keep their meaning. Both public requests look in a map of earlier results
 * first, then copy the requested format behind the last one and return the list's old length as
 * its index. Lists that are missing or empty are filled once per object, before a format is added.
 * The link style is searched for in the workbook, created if it is not found, and then remembered.
 */
#include "office/xlsx/xlsx_styles.h"

#include <cstring>
#include <vector>

#include "office/opc/package.h"
#include "office/opc/xml_order.h"

namespace parvello::office {

namespace {

// ensure_child takes this order to find the place of a list it has to create.
const std::vector<const char*> kStyleSheetOrder = {
    "numFmts", "fonts",      "fills",  "borders",     "cellStyleXfs", "cellXfs",
    "cellStyles", "dxfs",    "tableStyles", "colors", "extLst"};

// The same for a font's children, needed when a colour or underline is put back after its removal.
const std::vector<const char*> kFontOrder = {"b",       "i",     "strike", "condense", "extend",
                                             "outline", "shadow", "u",     "vertAlign", "sz",
                                             "color",   "name",  "family", "charset",  "scheme"};

// The result is in document order, so a position in it is the index that fontId, xfId or a cell
// refers to. A null `list` gives an empty result, which lets callers pass on a failed find_child.
std::vector<pugi::xml_node> items(pugi::xml_node list, const char* item) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : list.children()) {
    if (child.type() == pugi::node_element && std::strcmp(local_name(child), item) == 0) {
      found.push_back(child);
    }
  }
  return found;
}

// Excel's built-in cell style "Hyperlink", and the colour it gives links.
constexpr const char* kHyperlinkStyleName = "Hyperlink";
// Text rather than a number, since it is compared with the attribute's raw value and written as it
// stands.
constexpr const char* kHyperlinkBuiltinId = "8";
constexpr const char* kHyperlinkColour = "FF0563C1";

// Overwrites an attribute that is already there: a copied format usually brings its own fontId,
// and a second one would make the XML ill-formed.
void set_attribute(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value.c_str());
}

// The search restarts from the parent after each removal, so repeated elements all go and no
// removed node is used again.
void remove_children(pugi::xml_node parent, const char* local) {
  while (pugi::xml_node child = find_child(parent, local)) parent.remove_child(child);
}

// A child element of a new stylesheet item, with one attribute or none.
struct ItemChild {
  const char* name;
  // When this is null the element is written bare, as for the sides of an empty border, and
  // `value` is not read.
  const char* attribute = nullptr;
  const char* value = nullptr;
};

// Appends `item` with these children to `list`, in the names the
// stylesheet's root uses.
void append_item(pugi::xml_node list, const std::string& prefix, const char* item,
                 const std::vector<ItemChild>& children) {
  pugi::xml_node node = list.append_child((prefix + item).c_str());
  for (const ItemChild& child : children) {
    pugi::xml_node added = node.append_child((prefix + child.name).c_str());
    if (child.attribute) added.append_attribute(child.attribute).set_value(child.value);
  }
}

// Edits `font` in place, so it must be given a fresh copy and not a font that other formats share.
// An unset field leaves that property alone; underline set to false removes it.
void apply(pugi::xml_node font, const FontChange& change) {
  if (change.argb) {
    // The whole element goes, not just its rgb value, because a leftover theme, index or tint
    // would compete with the new colour.
    remove_children(font, "color");
    ensure_child(font, "color", kFontOrder).append_attribute("rgb").set_value(change.argb->c_str());
  }
  if (change.underline) {
    remove_children(font, "u");
    // Without a val attribute the element means a single underline.
    if (*change.underline) ensure_child(font, "u", kFontOrder);
  }
}

}  // namespace

XlsxStyles::XlsxStyles(XmlPart& part) : part_(&part) {
  if (std::strcmp(local_name(part.root()), "styleSheet") != 0) {
    throw OfficeError("The part " + part.name() + " is not a stylesheet");
  }
}

// The zeros in the formats are indexes of the first font, fill, border and style format, so those
// lists must keep at least one entry. The counts are written by hand and have to follow a change
// to the lists.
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

// Before the first format we add: a stylesheet without fonts, fills or
// borders (an empty <styleSheet/>, as some writers make) gets the ones every
// format we write points at, each list where the schema puts it: a default
// font, the two fills every workbook reserves (none and gray125) and one
// empty border. A list the workbook has is its own and stays as it is.
void XlsxStyles::complete() {
  // Later calls return here, so the lists are examined once for this object.
  if (completed_) return;
  completed_ = true;
  pugi::xml_node root = part_->root();
  const std::string prefix = prefix_of(root);
  pugi::xml_node fonts = ensure_child(root, "fonts", kStyleSheetOrder);
  // Looks for entries rather than for the list, so an existing but empty <fonts/> is filled as
  // well.
  if (items(fonts, "font").empty()) {
    append_item(fonts, prefix, "font", {{"sz", "val", "11"}, {"name", "val", "Calibri"}});
    update_count(fonts, "font");
  }
  pugi::xml_node fills = ensure_child(root, "fills", kStyleSheetOrder);
  if (items(fills, "fill").empty()) {
    // The order matters: "none" has to be fill 0, the one that the formats created here point at.
    for (const char* pattern : {"none", "gray125"}) {
      append_item(fills, prefix, "fill", {{"patternFill", "patternType", pattern}});
    }
    update_count(fills, "fill");
  }
  pugi::xml_node borders = ensure_child(root, "borders", kStyleSheetOrder);
  if (items(borders, "border").empty()) {
    append_item(borders, prefix, "border", {{"left"}, {"right"}, {"top"}, {"bottom"}, {"diagonal"}});
    update_count(borders, "border");
  }
  part_->mark_dirty();
}

// The cell formats, with a first one made when the list is empty (a cell
// without an s attribute uses format 0 whether it is written or not).
std::vector<pugi::xml_node> XlsxStyles::cell_formats() {
  // Has to come first: the zeros written below need a font, fill and border to refer to.
  complete();
  pugi::xml_node root = part_->root();
  pugi::xml_node cell_xfs = ensure_child(root, "cellXfs", kStyleSheetOrder);
  std::vector<pugi::xml_node> formats = items(cell_xfs, "xf");
  if (formats.empty()) {
    pugi::xml_node first = cell_xfs.append_child((prefix_of(root) + "xf").c_str());
    for (const char* attribute : {"numFmtId", "fontId", "fillId", "borderId"}) {
      first.append_attribute(attribute).set_value(0);
    }
    update_count(cell_xfs, "xf");
    // The caller sees the new format too, so format 0 passes its range check even on an empty
    // stylesheet.
    formats.push_back(first);
  }
  return formats;
}

// On the minimal stylesheet, deriving from format 0 appends font 1, then a copy of format 0 with
// fontId 1, and returns 1. A second, different change of format 0 gives font 2 and format 2.
std::uint32_t XlsxStyles::derive(std::uint32_t xf, const FontChange& change) {
  auto known = derived_.find({xf, change});
  if (known != derived_.end()) return known->second;

  pugi::xml_node root = part_->root();
  // Called before the fonts are read, since it may be what creates them.
  std::vector<pugi::xml_node> formats = cell_formats();
  if (xf >= formats.size()) {
    throw OfficeError("The cell format " + std::to_string(xf) + " does not exist in " + part_->name());
  }
  pugi::xml_node fonts = ensure_child(root, "fonts", kStyleSheetOrder);
  std::vector<pugi::xml_node> font_list = items(fonts, "font");
  if (font_list.empty()) font_list.push_back(fonts.append_child((prefix_of(root) + "font").c_str()));

  pugi::xml_node format = formats[xf];
  std::uint32_t font_id = format.attribute("fontId").as_uint(0);
  // A fontId that is missing or out of range falls back to the first font, which keeps the lookup
  // below within the list.
  if (font_id >= font_list.size()) font_id = 0;

  // The copy goes behind the last font, not beside its source: an insertion in the middle would
  // shift the fontId of other formats.
  pugi::xml_node font = fonts.insert_copy_after(font_list[font_id], font_list.back());
  apply(font, change);
  update_count(fonts, "font");

  pugi::xml_node copy = format.parent().insert_copy_after(format, formats.back());
  // `font_list` was collected before the insertion, so its size is the index of the new font. The
  // same holds for `formats` below.
  set_attribute(copy, "fontId", std::to_string(font_list.size()));
  // Marks the font as the format's own choice over that of its cell style.
  set_attribute(copy, "applyFont", "1");
  update_count(format.parent(), "xf");
  part_->mark_dirty();

  const auto index = static_cast<std::uint32_t>(formats.size());
  derived_[{xf, change}] = index;
  return index;
}

// Unlike derive, this copies no font: each linked format points at the style's font. Number
// format, fill, borders and alignment come along with the copied format.
std::uint32_t XlsxStyles::with_hyperlink_style(std::uint32_t xf) {
  auto known = hyperlink_styled_.find(xf);
  if (known != hyperlink_styled_.end()) return known->second;
  // May append fonts and style formats but leaves <cellXfs> alone.
  const HyperlinkStyle style = hyperlink_style();
  std::vector<pugi::xml_node> formats = cell_formats();
  if (xf >= formats.size()) {
    throw OfficeError("The cell format " + std::to_string(xf) + " does not exist in " + part_->name());
  }
  pugi::xml_node copy = formats[xf].parent().insert_copy_after(formats[xf], formats.back());
  // xfId counts in <cellStyleXfs> and fontId in <fonts>. Both are set because a cell format
  // carries its own font index beside the link to its style.
  set_attribute(copy, "xfId", std::to_string(style.style_xf));
  set_attribute(copy, "fontId", std::to_string(style.font));
  set_attribute(copy, "applyFont", "1");
  update_count(copy.parent(), "xf");
  part_->mark_dirty();
  const auto index = static_cast<std::uint32_t>(formats.size());
  hyperlink_styled_[xf] = index;
  return index;
}

// The workbook's own "Hyperlink" style, found by its built-in id or its name.
XlsxStyles::HyperlinkStyle XlsxStyles::hyperlink_style() {
  if (hyperlink_style_) return *hyperlink_style_;
  pugi::xml_node root = part_->root();
  // Collected to check xfId below. If either list is absent the loop finds nothing and the style
  // is added.
  std::vector<pugi::xml_node> style_formats = items(find_child(root, "cellStyleXfs"), "xf");
  for (pugi::xml_node style : items(find_child(root, "cellStyles"), "cellStyle")) {
    // Either match is enough: the name may be translated in a localised workbook, while the id
    // stays the same.
    const bool hyperlink = std::strcmp(style.attribute("builtinId").value(), kHyperlinkBuiltinId) == 0 ||
                           std::strcmp(style.attribute("name").value(), kHyperlinkStyleName) == 0;
    const std::uint32_t style_xf = style.attribute("xfId").as_uint(0);
    // A matching style whose xfId points past the list is passed over and the search goes on.
    if (!hyperlink || style_xf >= style_formats.size()) continue;
    hyperlink_style_ = HyperlinkStyle{style_xf, style_formats[style_xf].attribute("fontId").as_uint(0)};
    return *hyperlink_style_;
  }
  hyperlink_style_ = add_hyperlink_style();
  return *hyperlink_style_;
}

// Excel's definition: the default font in the hyperlink colour, underlined,
// and nothing else of the cell's format.
XlsxStyles::HyperlinkStyle XlsxStyles::add_hyperlink_style() {
  // This can run before cell_formats, so the default font copied below has to be ensured here.
  complete();
  pugi::xml_node root = part_->root();
  const std::string prefix = prefix_of(root);
  pugi::xml_node fonts = ensure_child(root, "fonts", kStyleSheetOrder);
  std::vector<pugi::xml_node> font_list = items(fonts, "font");
  if (font_list.empty()) font_list.push_back(fonts.append_child((prefix + "font").c_str()));
  // Starts from font 0, not the cell's font, so linked text takes the default typeface and size.
  pugi::xml_node font = fonts.insert_copy_after(font_list.front(), font_list.back());
  apply(font, FontChange{kHyperlinkColour, true});
  update_count(fonts, "font");
  const auto font_id = static_cast<std::uint32_t>(font_list.size());

  pugi::xml_node style_xfs = ensure_child(root, "cellStyleXfs", kStyleSheetOrder);
  pugi::xml_node styles = ensure_child(root, "cellStyles", kStyleSheetOrder);
  if (items(style_xfs, "xf").empty()) {
    // The Normal style every workbook has, which Excel expects first.
    pugi::xml_node normal = style_xfs.append_child((prefix + "xf").c_str());
    for (const char* attribute : {"numFmtId", "fontId", "fillId", "borderId"}) {
      normal.append_attribute(attribute).set_value(0);
    }
    // Put in front of any styles already listed, in step with its format being number 0.
    pugi::xml_node normal_style = styles.prepend_child((prefix + "cellStyle").c_str());
    normal_style.append_attribute("name").set_value("Normal");
    normal_style.append_attribute("xfId").set_value(0);
    normal_style.append_attribute("builtinId").set_value(0);
    update_count(styles, "cellStyle");
  }
  // Counted after Normal may have been added and before the new format is: an empty list gives 1
  // here.
  const auto style_xf = static_cast<std::uint32_t>(items(style_xfs, "xf").size());
  pugi::xml_node format = style_xfs.append_child((prefix + "xf").c_str());
  for (const char* attribute : {"numFmtId", "fontId", "fillId", "borderId"}) {
    format.append_attribute(attribute).set_value(std::strcmp(attribute, "fontId") == 0 ? font_id : 0);
  }
  // These switches say that the style does not supply the aspects they name. applyFont is absent
  // from the list because the font is what the style does supply.
  for (const char* attribute : {"applyNumberFormat", "applyFill", "applyBorder", "applyAlignment", "applyProtection"}) {
    format.append_attribute(attribute).set_value(0);
  }
  update_count(style_xfs, "xf");

  // The entry that gives the format its name and built-in id, by which hyperlink_style recognises
  // it when the saved workbook is opened again.
  pugi::xml_node style = styles.append_child((prefix + "cellStyle").c_str());
  style.append_attribute("name").set_value(kHyperlinkStyleName);
  style.append_attribute("xfId").set_value(style_xf);
  style.append_attribute("builtinId").set_value(kHyperlinkBuiltinId);
  update_count(styles, "cellStyle");
  part_->mark_dirty();
  return {style_xf, font_id};
}

}  // namespace parvello::office

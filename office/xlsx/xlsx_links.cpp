/*
 * Collects the link targets of a workbook without building an editable model of it. The path runs
 * from the package's root relationships to the workbook part, then through its sheet list and
 * relationships to each worksheet part. For a worksheet, links typed as HYPERLINK formulas are
 * appended first, followed by those of the hyperlinks element, whose targets are looked up in the
 * sheet's own relationships. Elements are matched by local name, so a file may use a namespace
 * prefix or none.
 */
#include "office/xlsx/xlsx_links.h"

#include <cstring>
#include <memory>

#include "office/files/office_error.h"
#include "office/opc/package.h"
#include "office/opc/relationships.h"
#include "office/opc/xml_part.h"
#include "office/xlsx/xlsx_formula.h"

namespace parvello::office {

namespace {

pugi::xml_node child_named(pugi::xml_node parent, const char* local) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && std::strcmp(local_name(child), local) == 0) return child;
  }
  return pugi::xml_node();
}

bool named(pugi::xml_node node, const char* local) {
  return node.type() == pugi::node_element && std::strcmp(local_name(node), local) == 0;
}

// The "r:id" of an element, under whatever prefix.
std::string relationship_id_of(pugi::xml_node element) {
  // A plain "id" does not count: the name needs a colon, as in "r:id". The first match wins, and
  // an element without one gives an empty string.
  for (pugi::xml_attribute attribute : element.attributes()) {
    const char* colon = std::strchr(attribute.name(), ':');
    if (colon != nullptr && std::strcmp(colon + 1, "id") == 0) return attribute.value();
  }
  return "";
}

// The targets of a part's relationships by id.
class PartTargets {
 public:
  PartTargets(const Package& package, const std::string& part_name) {
    const std::string rels_name = relationships_part_of(part_name);
    if (!package.has_part(rels_name)) return;
    part_ = std::make_unique<XmlPart>(rels_name, package.read_part(rels_name));
    relationships_ = std::make_unique<Relationships>(*part_, part_name, Conformance::transitional);
  }
  // An unknown id and a part without relationships both give an empty target rather than an error.
  std::string of(const std::string& id) const {
    return relationships_ ? relationships_->target_of(id).value_or("") : "";
  }

 private:
  // Declared before relationships_, so it is destroyed after it: relationships_ is built on this
  // part's XML.
  std::unique_ptr<XmlPart> part_;
  std::unique_ptr<Relationships> relationships_;
};

void read_sheet_links(const Package& package, const std::string& sheet_name, const std::string& part_name,
                      std::vector<SheetLink>& links) {
  XmlPart sheet(part_name, package.read_part(part_name));
  pugi::xml_node root = sheet.root();
  if (!named(root, "worksheet")) return;  // a chart sheet
  for (pugi::xml_node row : child_named(root, "sheetData").children()) {
    if (!named(row, "row")) continue;
    for (pugi::xml_node cell : row.children()) {
      if (!named(cell, "c")) continue;
      pugi::xml_node formula = child_named(cell, "f");
      // A cell without a formula gives a null node, whose text reads as an empty string, so it
      // needs no test of its own.
      if (auto target = hyperlink_formula_target(formula.text().get())) {
        links.push_back({sheet_name + "!" + cell.attribute("r").value(), *target, true});
      }
    }
  }
  pugi::xml_node hyperlinks = child_named(root, "hyperlinks");
  if (!hyperlinks) return;
  // Built only once a hyperlinks element is found, so other sheets do not have their relationships
  // read.
  const PartTargets targets(package, part_name);
  for (pugi::xml_node link : hyperlinks.children()) {
    if (!named(link, "hyperlink")) continue;
    const std::string id = relationship_id_of(link);
    if (id.empty()) continue;  // a place in the workbook
    // A link whose id leads nowhere is still listed, with an empty target.
    links.push_back({sheet_name + "!" + link.attribute("ref").value(), targets.of(id), false});
  }
}

}  // namespace

std::vector<SheetLink> read_xlsx_links(const std::string& path) {
  const Package package = Package::open(path);
  if (!package.has_part("_rels/.rels")) throw OfficeError("The file is not an Excel workbook: " + path);
  XmlPart package_rels("_rels/.rels", package.read_part("_rels/.rels"));
  const auto workbook_part =
      Relationships(package_rels, "", Conformance::transitional).target_part(relationship_types::kOfficeDocument);
  if (!workbook_part || !package.has_part(*workbook_part)) {
    throw OfficeError("The file is not an Excel workbook (it has no workbook part): " + path);
  }
  XmlPart workbook(*workbook_part, package.read_part(*workbook_part));
  const std::string rels_name = relationships_part_of(*workbook_part);
  if (!package.has_part(rels_name)) throw OfficeError("The workbook has no worksheet: " + path);
  XmlPart workbook_rels(rels_name, package.read_part(rels_name));
  Relationships relationships(workbook_rels, *workbook_part, Conformance::transitional);

  std::vector<SheetLink> links;
  // Sheets are taken in the order the workbook lists them; one without a relationship or whose
  // part is absent is skipped.
  for (pugi::xml_node sheet : child_named(workbook.root(), "sheets").children()) {
    if (!named(sheet, "sheet")) continue;
    auto target = relationships.target_of(relationship_id_of(sheet));
    if (!target) continue;
    // The target is relative to the workbook part: "worksheets/sheet1.xml" in "xl/workbook.xml"
    // means "xl/worksheets/sheet1.xml".
    const std::string part_name = resolve_part_target(*workbook_part, *target);
    if (package.has_part(part_name)) read_sheet_links(package, sheet.attribute("name").value(), part_name, links);
  }
  return links;
}

}  // namespace parvello::office

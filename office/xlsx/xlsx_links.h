// The links of a workbook, read without opening it for editing: what a link
// check needs from an .xlsx.
//
// Every worksheet is read: its HYPERLINK formulas (the target as typed in
// the formula) and its hyperlinks (the target of the relationship each
// names, as stored: a URI reference). Links to a place in the workbook
// itself are not listed.
//
//   read_xlsx_links(path)  the links sheet by sheet, in cell order; throws
//                          OfficeError when the file is not a workbook or a
//                          sheet is not well-formed XML
#pragma once

#include <string>
#include <vector>

namespace parvello::office {

struct SheetLink {
  std::string location;  // "Sheet1!B2"
  std::string target;
  bool typed = false;  // from a formula: as typed, not escaped as a URI
};

std::vector<SheetLink> read_xlsx_links(const std::string& path);

}  // namespace parvello::office

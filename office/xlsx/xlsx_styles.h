// The styles part of a workbook, as far as a cell's font and cell style are
// concerned.
//
// A cell names its format by index (the s attribute, into <cellXfs>), and
// many cells usually share one format. To change one cell's font we never
// edit a shared format: we append a copy of the cell's format whose font is a
// changed copy of its font, and point the cell at the copy. The same change
// of the same format gives the same copy, so linking a thousand cells adds
// one format, not a thousand.
//
// A linked cell takes the workbook's "Hyperlink" cell style, as Excel gives
// it: the style's font (blue, single underline) over the cell's format. A
// workbook without the style gets Excel's definition of it.
//
// A stylesheet we change is complete, whatever it was: a font, the two
// default fills and an empty border for the formats to point at, the
// cell style formats and cell formats, each list in the schema's order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "office/opc/conformance.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

struct FontChange {
  std::optional<std::string> argb;    // "FF000000"
  std::optional<bool> underline;      // single underline or none
  bool operator<(const FontChange& o) const {
    return std::tie(argb, underline) < std::tie(o.argb, o.underline);
  }
};

class XlsxStyles {
 public:
  // Throws OfficeError when the part is not a stylesheet.
  explicit XlsxStyles(XmlPart& part);

  // A stylesheet with the default font and format, for a workbook without
  // one, in the names of `conformance`.
  static std::string minimal_part_xml(Conformance conformance);

  // The index of a format like `xf` whose font has `change` applied. Throws
  // OfficeError when `xf` does not exist.
  std::uint32_t derive(std::uint32_t xf, const FontChange& change);

  // The index of a format like `xf` in the "Hyperlink" cell style. Throws
  // OfficeError when `xf` does not exist.
  std::uint32_t with_hyperlink_style(std::uint32_t xf);

 private:
  struct HyperlinkStyle {
    std::uint32_t style_xf;  // into <cellStyleXfs>
    std::uint32_t font;      // into <fonts>
  };
  void complete();
  std::vector<pugi::xml_node> cell_formats();
  HyperlinkStyle hyperlink_style();
  HyperlinkStyle add_hyperlink_style();

  XmlPart* part_;
  bool completed_ = false;
  std::map<std::pair<std::uint32_t, FontChange>, std::uint32_t> derived_;
  std::optional<HyperlinkStyle> hyperlink_style_;
  std::map<std::uint32_t, std::uint32_t> hyperlink_styled_;
};

}  // namespace parvello::office

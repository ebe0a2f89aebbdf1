// One worksheet of a workbook: its cells, hyperlinks and page setup.
//
// The sheet's XML stays the source of truth. On loading we only index it:
// one entry per row and per cell present, never one per row a <dimension>
// claims, so a sheet that claims a million rows costs what its cells cost.
// Edits change the XML in place (the part is then written again on save) and
// keep the index in step.
//
// Reading follows what Excel's Value gives: nothing for an empty cell, a
// number as a double (dates are numbers), text from shared or inline strings
// (rich text joined), a boolean, and an error value as its text ("#N/A").
//
// Writing replaces the cell's content and keeps its format: text goes in as
// an inline string, a formula with its result stored beside it when we can
// know it (HYPERLINK with text constants), so that readers that do not
// recalculate still show it. A cell inside a multi-cell array formula is
// refused, as Excel refuses it; the first cell of a shared formula hands the
// formula on to the next cell of its group.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "office/xlsx/xlsx_cells.h"
#include "office/xlsx/xlsx_styles.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

class XlsxWorkbook;

using XlsxValue = std::variant<std::monostate, double, std::string, bool>;

enum class MarginSide { left, right, top, bottom };

class XlsxSheet {
 public:
  // Indexes the sheet. Throws OfficeError when the part is not a worksheet
  // or a row or cell lies outside the grid.
  XlsxSheet(XlsxWorkbook& book, std::string name, XmlPart& part);

  const std::string& name() const { return name_; }
  const std::string& part_name() const { return part_->name(); }

  // The rectangle of the cells present (A1 alone for an empty sheet).
  CellRect used_range() const;

  XlsxValue value(CellRef cell) const;
  // The formula as written, with its leading "=", or nothing.
  std::optional<std::string> formula(CellRef cell) const;
  // True for a formula cell without a cached value (the file was written by
  // a program that does not calculate, such as a script): value() reads it
  // as empty, though the formula has a result.
  bool formula_not_calculated(CellRef cell) const;

  void set_text(CellRef cell, std::string_view text);
  // `formula` starts with "="; text without it is stored as text.
  void set_formula(CellRef cell, std::string_view formula);

  // Hyperlinks whose range meets `area`.
  long hyperlink_count(const CellRect& area);
  void delete_hyperlinks(const CellRect& area);
  // Replaces the cell's links by one to `address` and shows `display` in it,
  // in the workbook's "Hyperlink" cell style. `address` is a link as a
  // HYPERLINK formula takes it (hyperlink_target.h): its "%XX" escapes
  // stand and its first "#" begins the sub-address; "#place" alone is a
  // place inside the workbook. Control characters are left out of the
  // link's display and tooltip attributes.
  void add_hyperlink(CellRef cell, const std::string& address, const std::string& display,
                     const std::string& tooltip);

  void change_font(CellRef cell, const FontChange& change);

  // Page setup for printing and PDF export.
  void set_landscape(bool landscape);
  // nothing: scale by the fit-to-pages values; else a zoom percentage.
  void set_scale(std::optional<long> percent);
  void set_fit_to_width(long pages);   // 0: as many as needed
  void set_fit_to_height(long pages);  // 0: as many as needed
  void set_margin(MarginSide side, double inches);

 private:
  struct Cell {
    std::uint32_t column;
    pugi::xml_node node;
  };
  struct Row {
    std::uint32_t number;
    pugi::xml_node node;
    std::vector<Cell> cells;  // by column
  };

  void index_cells();
  void index_formula(CellRef cell, pugi::xml_node f);
  pugi::xml_node find_cell(CellRef cell) const;
  pugi::xml_node make_cell(CellRef cell);
  // The cell emptied of its content, ready for new content; its format stays.
  pugi::xml_node clear_for_content(CellRef cell);
  void hand_on_shared_formula(CellRef cell, pugi::xml_node f);
  void take_hyperlink_style(CellRef cell);
  void index_hyperlinks();
  std::vector<pugi::xml_node> hyperlinks_meeting(const CellRect& area) const;
  pugi::xml_node page_setup_element();
  void modified() { part_->mark_dirty(); }

  XlsxWorkbook* book_;
  std::string name_;
  XmlPart* part_;
  std::string prefix_;  // element prefix of the part, "" or "x:"
  pugi::xml_node sheet_data_;
  std::vector<Row> rows_;  // by row number

  // Shared formulas: group id -> member cells in sheet order.
  std::map<std::string, std::vector<CellRef>> shared_groups_;
  // Cells of multi-cell array formulas and data tables, which no write may touch.
  std::vector<CellRect> locked_;

  bool links_indexed_ = false;
  std::unordered_multimap<std::uint64_t, pugi::xml_node> single_cell_links_;
  std::vector<std::pair<CellRect, pugi::xml_node>> range_links_;
};

}  // namespace parvello::office

// Cell references of a spreadsheet: "B2", "$B$2", "A1:C10".
//
// Rows and columns are counted from 1, as Excel counts them, and never exceed
// Excel's grid (1,048,576 rows, 16,384 columns = "XFD"): a reference outside
// it is not a reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvello::office {

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

struct CellRef {
  std::uint32_t row = 1;
  std::uint32_t column = 1;
  bool operator==(const CellRef&) const = default;
};

struct CellRect {
  CellRef first;  // top-left
  CellRef last;   // bottom-right
  bool contains(CellRef cell) const {
    return cell.row >= first.row && cell.row <= last.row && cell.column >= first.column &&
           cell.column <= last.column;
  }
  bool single_cell() const { return first == last; }
  bool meets(const CellRect& o) const {
    return first.row <= o.last.row && o.first.row <= last.row && first.column <= o.last.column &&
           o.first.column <= last.column;
  }
};

// "A" for 1, "Z" for 26, "AA" for 27; "" outside 1..kMaxColumns.
std::string column_letters(std::uint32_t column);

// The column of "A".."XFD" (letters in either case), or nothing.
std::optional<std::uint32_t> column_number(std::string_view letters);

// "B2" or "$B$2" (the dollars are ignored).
std::optional<CellRef> parse_cell_ref(std::string_view text);

// "B2:C5", or a single cell "B2" (a one-cell rectangle); corners in any order.
std::optional<CellRect> parse_cell_rect(std::string_view text);

std::string cell_ref_text(CellRef cell);            // "B2"
std::string absolute_ref_text(CellRef cell);        // "$B$2"
std::string rect_text(const CellRect& rect);        // "B2:C5", or "B2" for one cell

}  // namespace parvello::office

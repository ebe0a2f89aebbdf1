/*
 * Converts between the text of cell references and numbers counted from 1. Parsing builds up from
 * column letters to a cell to a rectangle, and a failure at one level makes the next return
 * nothing as well, so a parsed result lies within the grid. Writing goes the other way and leaves
 * out the dollars unless the absolute form is asked for.
 */
#include "office/xlsx/xlsx_cells.h"

#include <algorithm>

namespace parvello::office {

std::string column_letters(std::uint32_t column) {
  if (column < 1 || column > kMaxColumns) return "";
  std::string letters;
  while (column > 0) {
    // Column letters are base 26 without a zero, so one is taken off before each digit: 28 becomes
    // 27, giving "B" with 1 left over, which then gives "A", hence "AB".
    --column;
    letters.insert(letters.begin(), static_cast<char>('A' + column % 26));
    column /= 26;
  }
  return letters;
}

std::optional<std::uint32_t> column_number(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  std::uint32_t column = 0;
  for (char c : letters) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return std::nullopt;
    // "XFD" is 24 * 676 + 6 * 26 + 4 = 16384, the last column. Three letters at most keep the sum
    // far from overflow.
    column = column * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
  }
  if (column > kMaxColumns) return std::nullopt;
  return column;
}

std::optional<CellRef> parse_cell_ref(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  std::size_t letters_begin = i;
  while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
  auto column = column_number(text.substr(letters_begin, i - letters_begin));
  if (!column) return std::nullopt;
  if (i < text.size() && text[i] == '$') ++i;
  // A row needs at least one digit, and seven are enough for the largest; the limit also keeps
  // `row` from overflowing.
  if (i == text.size() || text.size() - i > 7) return std::nullopt;
  std::uint32_t row = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (row < 1 || row > kMaxRows) return std::nullopt;
  return CellRef{row, *column};
}

std::optional<CellRect> parse_cell_rect(std::string_view text) {
  std::size_t colon = text.find(':');
  auto first = parse_cell_ref(text.substr(0, colon));
  if (!first) return std::nullopt;
  if (colon == std::string_view::npos) return CellRect{*first, *first};
  auto last = parse_cell_ref(text.substr(colon + 1));
  if (!last) return std::nullopt;
  // Rows and columns are sorted separately, so "B5:C2" becomes B2:C5.
  return CellRect{{std::min(first->row, last->row), std::min(first->column, last->column)},
                  {std::max(first->row, last->row), std::max(first->column, last->column)}};
}

std::string cell_ref_text(CellRef cell) { return column_letters(cell.column) + std::to_string(cell.row); }

std::string absolute_ref_text(CellRef cell) {
  return "$" + column_letters(cell.column) + "$" + std::to_string(cell.row);
}

std::string rect_text(const CellRect& rect) {
  if (rect.single_cell()) return cell_ref_text(rect.first);
  return cell_ref_text(rect.first) + ":" + cell_ref_text(rect.last);
}

}  // namespace parvello::office

/*
 * Reads and edits one worksheet directly in its XML, through a sorted index of rows and cells
 * built by the constructor. Reads go through find_cell, a binary search; content writes go through
 * clear_for_content, which refuses array areas, passes on shared formulas and gets the cell from
 * make_cell, which adds to XML and index together. Hyperlinks have a second index, built on first
 * use and then kept in step by the methods that add and delete links. Styles, shared strings,
 * relationships and recalculation belong to the workbook, which must outlive the sheet. Edits end
 * by marking the part dirty, so that it is saved.
 */
#include "office/xlsx/xlsx_sheet.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "office/opc/hyperlink_target.h"
#include "office/opc/package.h"
#include "office/opc/relationships.h"
#include "office/xlsx/xlsx_formula.h"
#include "office/xlsx/xlsx_strings.h"
#include "office/xlsx/xlsx_workbook.h"
#include "office/opc/xml_order.h"
#include "core/text.h"

namespace parvello::office {

namespace {

// The schema fixes the order of a worksheet's children. ensure_child is given this list so that a
// new element lands in its proper place, for instance hyperlinks after mergeCells and before
// pageMargins.
const std::vector<const char*> kWorksheetOrder = {
    "sheetPr",        "dimension",       "sheetViews",        "sheetFormatPr",
    "cols",           "sheetData",       "sheetCalcPr",       "sheetProtection",
    "protectedRanges", "scenarios",      "autoFilter",        "sortState",
    "dataConsolidate", "customSheetViews", "mergeCells",      "phoneticPr",
    "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
    "pageMargins",    "pageSetup",       "headerFooter",      "rowBreaks",
    "colBreaks",      "customProperties", "cellWatches",      "ignoredErrors",
    "smartTags",      "drawing",         "legacyDrawing",     "legacyDrawingHF",
    "drawingHF",      "picture",         "oleObjects",        "controls",
    "webPublishItems", "tableParts",     "extLst"};

const std::vector<const char*> kSheetPrOrder = {"tabColor", "outlinePr", "pageSetUpPr"};
const std::vector<const char*> kCellOrder = {"f", "v", "is", "extLst"};

// Packs a cell into one integer, the row in the high 32 bits and the column in the low 32: row 2,
// column 3 gives 2 * 2^32 + 3 = 8589934595. hyperlinks_meeting unpacks it the same way.
std::uint64_t key(CellRef cell) { return (std::uint64_t{cell.row} << 32) | cell.column; }

bool is(pugi::xml_node node, const char* local) {
  return node.type() == pugi::node_element && std::strcmp(local_name(node), local) == 0;
}

// Text may be split into several nodes, for example around a CDATA section or a comment, so all
// direct text pieces are joined: "12" followed by a CDATA "3" reads as "123". Text inside child
// elements is left out.
std::string text_of(pugi::xml_node node) {
  std::string text;
  for (pugi::xml_node piece : node.children()) {
    if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata) text += piece.value();
  }
  return text;
}

// append_attribute does not look for an attribute of the same name, so the lookup comes first; a
// second one would make the XML malformed.
void set_attribute(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value);
}

// The whole text must be digits that fit 32 bits. Empty text, a sign, spaces, trailing characters
// and overflow all give nothing.
std::optional<std::uint32_t> parse_number(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long days_from_civil(long y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the end of its year; January and
  // February belong to the year before. For 2024-03-01: era 5, yoe 24, doy 0, doe 24 * 365 + 6 =
  // 8766, and 5 * 146097 + 8766 - 719468 = 19783 days.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// An ISO 8601 date cell ("2024-03-01" or "2024-03-01T12:00:00") as Excel's
// serial number, or nothing when the text is not such a date.
std::optional<double> iso_date_serial(const std::string& text, bool date1904) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  // The count of fields read tells the forms apart: 3 is a date alone, 5 has hours and minutes, 6
  // has seconds too. With fewer than 5 the time is left out.
  int n = std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%lf", &y, &mo, &d, &h, &mi, &s);
  if (n < 3 || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  // Serial 1 is 1900-01-01 counted as if 1900 were a leap year, so from March
  // 1900 on the serial is the day count from 1899-12-30.
  const long epoch = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
  // 2024-03-01 is day 19783 and 1899-12-30 is day -25569, which gives serial 45352.
  double serial = static_cast<double>(days_from_civil(y, mo, d) - epoch);
  // Dates before March 1900 come before the leap day that never was, so they count one less:
  // 1900-01-01 is 2 days after the epoch and becomes serial 1, while 1900-03-01 stays 61.
  if (!date1904 && serial < 61) serial -= 1;
  if (n >= 5) serial += (h * 3600.0 + mi * 60.0 + (n == 6 ? s : 0)) / 86400.0;
  return serial;
}

}  // namespace

XlsxSheet::XlsxSheet(XlsxWorkbook& book, std::string name, XmlPart& part)
    : book_(&book), name_(std::move(name)), part_(&part) {
  pugi::xml_node root = part.root();
  if (!is(root, "worksheet")) {
    throw OfficeError("The sheet '" + name_ + "' (" + part.name() + ") is not a worksheet");
  }
  // Elements created later take the root's prefix, so that they fall in the same namespace as
  // those already there.
  prefix_ = prefix_of(root);
  sheet_data_ = find_child(root, "sheetData");
  // A sheet without sheetData gets an empty one, so make_cell has a parent for new rows. This
  // alone does not mark the part dirty.
  if (!sheet_data_) sheet_data_ = ensure_child(root, "sheetData", kWorksheetOrder);
  index_cells();
}

// Walks the rows and cells once, filling rows_, shared_groups_ and locked_. Afterwards rows_ is
// sorted by number and each row's cells by column, without duplicates; find_cell, make_cell and
// used_range depend on that.
void XlsxSheet::index_cells() {
  const std::string where = "The sheet '" + name_ + "' ";
  std::uint32_t previous_row = 0;
  for (pugi::xml_node row_node : sheet_data_.children()) {
    if (!is(row_node, "row")) continue;
    // The "r" attribute is optional: a row without it follows the one before, so after row 5 it is
    // row 6. Cells without a reference count on from the previous column in the same way.
    std::uint32_t number = previous_row + 1;
    if (pugi::xml_attribute r = row_node.attribute("r")) {
      auto parsed = parse_number(r.value());
      if (!parsed || *parsed < 1 || *parsed > kMaxRows) {
        throw OfficeError(where + "has a row numbered '" + r.value() + "', outside the sheet's " +
                          std::to_string(kMaxRows) + " rows");
      }
      number = *parsed;
    } else if (number > kMaxRows) {
      throw OfficeError(where + "has more rows than a sheet can hold");
    }
    previous_row = number;
    Row row{number, row_node, {}};
    std::uint32_t previous_column = 0;
    for (pugi::xml_node c : row_node.children()) {
      if (!is(c, "c")) continue;
      CellRef cell{number, previous_column + 1};
      if (pugi::xml_attribute r = c.attribute("r")) {
        auto parsed = parse_cell_ref(r.value());
        // The reference must agree with the row it stands in: a "B7" inside row 6 is refused
        // rather than moved.
        if (!parsed || parsed->row != number) {
          throw OfficeError(where + "has a cell '" + r.value() + "' that does not belong to row " +
                            std::to_string(number));
        }
        cell = *parsed;
      } else if (cell.column > kMaxColumns) {
        throw OfficeError(where + "has more columns than a sheet can hold");
      }
      previous_column = cell.column;
      row.cells.push_back({cell.column, c});
      // The formula is noted while walking, so the members of a shared group are kept in document
      // order.
      if (pugi::xml_node f = find_child(c, "f")) index_formula(cell, f);
    }
    // Writers emit cells in order; a file that does not is put in order here,
    // the first of two cells with one address winning, as readers do.
    auto by_column = [](const Cell& a, const Cell& b) { return a.column < b.column; };
    if (!std::is_sorted(row.cells.begin(), row.cells.end(), by_column)) {
      // The stable sort keeps cells of one column in file order; unique below then keeps the
      // first. It compares neighbours only, so the sort has to come before it.
      std::stable_sort(row.cells.begin(), row.cells.end(), by_column);
    }
    row.cells.erase(std::unique(row.cells.begin(), row.cells.end(),
                                [](const Cell& a, const Cell& b) { return a.column == b.column; }),
                    row.cells.end());
    rows_.push_back(std::move(row));
  }
  auto by_number = [](const Row& a, const Row& b) { return a.number < b.number; };
  if (!std::is_sorted(rows_.begin(), rows_.end(), by_number)) {
    std::stable_sort(rows_.begin(), rows_.end(), by_number);
  }
  // Two <row> elements with one number: the first one's cells are the row.
  rows_.erase(std::unique(rows_.begin(), rows_.end(),
                          [](const Row& a, const Row& b) { return a.number == b.number; }),
              rows_.end());
}

// Ordinary formulas need no entry. An array formula over a single cell is not locked either, since
// replacing that cell replaces the whole array.
void XlsxSheet::index_formula(CellRef cell, pugi::xml_node f) {
  std::string_view type = f.attribute("t").value();
  if (type == "shared") {
    shared_groups_[f.attribute("si").value()].push_back(cell);
  } else if (type == "array" || type == "dataTable") {
    auto rect = parse_cell_rect(f.attribute("ref").value());
    if (rect && !rect->single_cell()) locked_.push_back(*rect);
  }
}

CellRect XlsxSheet::used_range() const {
  // Starts inside out, with first at the far corner and last at A1, so that the first cell found
  // sets both corners.
  CellRect range{{kMaxRows, kMaxColumns}, {1, 1}};
  bool any = false;
  for (const Row& row : rows_) {
    // Rows may be present only for their height or format; they do not widen the range. For the
    // others, front and back are the leftmost and rightmost cells because the cells are sorted.
    if (row.cells.empty()) continue;
    any = true;
    range.first.row = std::min(range.first.row, row.number);
    range.last.row = std::max(range.last.row, row.number);
    range.first.column = std::min(range.first.column, row.cells.front().column);
    range.last.column = std::max(range.last.column, row.cells.back().column);
  }
  if (!any) return CellRect{{1, 1}, {1, 1}};
  return range;
}

// Two binary searches, by row and then by column. A cell that is not there gives a null node,
// which callers test for.
pugi::xml_node XlsxSheet::find_cell(CellRef cell) const {
  auto row = std::lower_bound(rows_.begin(), rows_.end(), cell.row,
                              [](const Row& r, std::uint32_t n) { return r.number < n; });
  if (row == rows_.end() || row->number != cell.row) return {};
  auto c = std::lower_bound(row->cells.begin(), row->cells.end(), cell.column,
                            [](const Cell& x, std::uint32_t n) { return x.column < n; });
  if (c == row->cells.end() || c->column != cell.column) return {};
  return c->node;
}

// Returns the cell's element, creating the cell and its row where needed. New nodes go before the
// next higher row or column, which keeps both the XML and the index in order.
pugi::xml_node XlsxSheet::make_cell(CellRef cell) {
  if (cell.row < 1 || cell.row > kMaxRows || cell.column < 1 || cell.column > kMaxColumns) {
    throw OfficeError("The cell is outside the sheet");
  }
  if (pugi::xml_node existing = find_cell(cell)) return existing;
  auto row = std::lower_bound(rows_.begin(), rows_.end(), cell.row,
                              [](const Row& r, std::uint32_t n) { return r.number < n; });
  if (row == rows_.end() || row->number != cell.row) {
    const std::string name = prefix_ + "row";
    pugi::xml_node node = row == rows_.end() ? sheet_data_.append_child(name.c_str())
                                             : sheet_data_.insert_child_before(name.c_str(), row->node);
    node.append_attribute("r").set_value(cell.row);
    // Inserting may move the vector's storage, so the iterator is taken anew from the result.
    row = rows_.insert(row, Row{cell.row, node, {}});
  }
  auto c = std::lower_bound(row->cells.begin(), row->cells.end(), cell.column,
                            [](const Cell& x, std::uint32_t n) { return x.column < n; });
  const std::string name = prefix_ + "c";
  pugi::xml_node node = c == row->cells.end() ? row->node.append_child(name.c_str())
                                              : row->node.insert_child_before(name.c_str(), c->node);
  node.append_attribute("r").set_value(cell_ref_text(cell).c_str());
  // Comes after the XML insertion, which still needs c to name the neighbour; the insertion into
  // the vector invalidates c.
  row->cells.insert(c, Cell{cell.column, node});
  modified();
  return node;
}

// The "t" attribute decides how the text of "v" is read; without it the cell is a number. Errors
// and dates that cannot be parsed come back as text.
XlsxValue XlsxSheet::value(CellRef cell) const {
  pugi::xml_node c = find_cell(cell);
  if (!c) return std::monostate{};
  std::string_view type = c.attribute("t").value();
  if (type == "inlineStr") {
    // An inline string without an "is" element falls through and is read from "v", like a "str"
    // cell.
    if (pugi::xml_node item = find_child(c, "is")) return string_item_text(item);
  }
  pugi::xml_node v = find_child(c, "v");
  if (!v) return std::monostate{};
  std::string text = text_of(v);
  if (type == "s") {
    // The text is a zero-based index into the workbook's shared strings: with 3 strings, 2 is the
    // last valid index and 3 throws.
    auto index = parse_number(text);
    const auto& strings = book_->shared_strings();
    if (!index || *index >= strings.size()) {
      throw OfficeError("Cell " + cell_ref_text(cell) + " refers to a shared string that does not exist");
    }
    return strings[*index];
  }
  if (type == "str" || type == "inlineStr") return decode_escaped_text(text);
  if (type == "e") return text;
  if (type == "b") return text == "1" || text == "true";
  if (type == "d") {
    if (auto serial = iso_date_serial(text, book_->date1904())) return *serial;
    return text;
  }
  double number = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // from_chars ignores the locale, so the decimal separator is a point on every system. It skips
  // no blanks and may stop early, hence the trimming before and the check that it reached the end.
  auto [stop, error] = std::from_chars(begin, end, number);
  if (error != std::errc() || stop != end) {
    throw OfficeError("Cell " + cell_ref_text(cell) + " holds a number that is not a number: " + text);
  }
  return number;
}

std::optional<std::string> XlsxSheet::formula(CellRef cell) const {
  pugi::xml_node c = find_cell(cell);
  pugi::xml_node f = c ? find_child(c, "f") : pugi::xml_node();
  if (!f) return std::nullopt;
  return "=" + decode_escaped_text(text_of(f));
}

bool XlsxSheet::formula_not_calculated(CellRef cell) const {
  pugi::xml_node c = find_cell(cell);
  return c && find_child(c, "f") && !find_child(c, "v");
}

// The common first step of writing text or formulas. Callers set "t" and add children afterwards,
// since anything set earlier would be removed here.
pugi::xml_node XlsxSheet::clear_for_content(CellRef cell) {
  // Checked before anything changes, so a refused write leaves the sheet as it was.
  for (const CellRect& locked : locked_) {
    if (locked.contains(cell)) throw OfficeError("You can't change part of an array.");
  }
  pugi::xml_node c = make_cell(cell);
  if (pugi::xml_node f = find_child(c, "f")) {
    // Must run before the children are removed, because the formula's text and its "ref" are read
    // from this element.
    if (std::string_view(f.attribute("t").value()) == "shared") hand_on_shared_formula(cell, f);
    book_->formula_removed();
  }
  for (const char* child : {"f", "v", "is"}) {
    while (pugi::xml_node node = find_child(c, child)) c.remove_child(node);
  }
  // The value and cell metadata (dynamic arrays, pictures in cells) go with
  // the content; the format stays.
  for (const char* attribute : {"t", "cm", "vm"}) c.remove_attribute(attribute);
  modified();
  return c;
}

// Takes the cell out of its shared group. Only the master, the member that carries the text or the
// "ref", has something to pass on; when another member leaves, or the last one, nothing else
// changes.
void XlsxSheet::hand_on_shared_formula(CellRef cell, pugi::xml_node f) {
  auto group = shared_groups_.find(f.attribute("si").value());
  if (group == shared_groups_.end()) return;
  std::vector<CellRef>& members = group->second;
  members.erase(std::remove(members.begin(), members.end(), cell), members.end());
  const bool master = f.attribute("ref") || !text_of(f).empty();
  if (!master || members.empty()) return;
  // The next cell of the group carries the formula from now on, its relative
  // references moved by the distance between the two cells.
  CellRef heir = members.front();
  pugi::xml_node heir_f = find_child(find_cell(heir), "f");
  if (!heir_f) return;
  // If A1 holds "B1*2" and the heir is A2, the shift is 1 row and 0 columns, and A2 receives
  // "B2*2".
  std::string moved = shift_formula(text_of(f), static_cast<long>(heir.row) - cell.row,
                                    static_cast<long>(heir.column) - cell.column);
  // The new "ref" is the smallest rectangle around the remaining members: A2, A3 and A5 give
  // A2:A5.
  CellRect area{heir, heir};
  for (CellRef member : members) {
    area.first.row = std::min(area.first.row, member.row);
    area.first.column = std::min(area.first.column, member.column);
    area.last.row = std::max(area.last.row, member.row);
    area.last.column = std::max(area.last.column, member.column);
  }
  // Only the range and the text are set; the heir keeps its "t" and "si", so the other members
  // still find their formula through the group id.
  set_attribute(heir_f, "ref", rect_text(area).c_str());
  heir_f.text().set(moved.c_str());
}

void XlsxSheet::set_text(CellRef cell, std::string_view text) {
  pugi::xml_node c = clear_for_content(cell);
  set_attribute(c, "t", "inlineStr");
  write_string_item(ensure_child(c, "is", kCellOrder), text, prefix_);
}

void XlsxSheet::set_formula(CellRef cell, std::string_view formula) {
  if (formula.empty() || formula[0] != '=') {
    set_text(cell, formula);
    return;
  }
  std::string_view body = formula.substr(1);
  // Comes before the cell is cleared, so a formula that is refused leaves the old content in
  // place.
  check_formula_limits(body);
  pugi::xml_node c = clear_for_content(cell);
  // A formula is written like cell text: characters XML cannot hold
  // escaped ("_x0001_").
  ensure_child(c, "f", kCellOrder).text().set(encode_escaped_text(body).c_str());
  if (auto result = hyperlink_formula_result(body)) {
    set_attribute(c, "t", "str");
    ensure_child(c, "v", kCellOrder).text().set(encode_escaped_text(*result).c_str());
  } else {
    book_->needs_full_calculation();
  }
  // A link looks like one, as in Excel.
  if (is_hyperlink_formula(body)) take_hyperlink_style(cell);
}

void XlsxSheet::take_hyperlink_style(CellRef cell) {
  pugi::xml_node c = make_cell(cell);
  // A cell without "s" uses format 0. The style is derived from the current format, and the cell
  // is then pointed at the index returned.
  std::uint32_t styled = book_->styles().with_hyperlink_style(c.attribute("s").as_uint(0));
  set_attribute(c, "s", std::to_string(styled).c_str());
  modified();
}

// Built on first use, so a sheet whose links are never touched does not pay for it. Once the flag
// is set later calls do nothing, and edits must update both containers themselves. A link whose
// "ref" cannot be parsed is left out and so is neither counted nor deleted.
void XlsxSheet::index_hyperlinks() {
  if (links_indexed_) return;
  single_cell_links_.clear();
  range_links_.clear();
  if (pugi::xml_node list = find_child(part_->root(), "hyperlinks")) {
    for (pugi::xml_node link : list.children()) {
      if (!is(link, "hyperlink")) continue;
      auto rect = parse_cell_rect(link.attribute("ref").value());
      if (!rect) continue;
      if (rect->single_cell()) {
        single_cell_links_.emplace(key(rect->first), link);
      } else {
        range_links_.emplace_back(*rect, link);
      }
    }
  }
  links_indexed_ = true;
}

// Expects index_hyperlinks to have run. A single cell is looked up by key, a larger area means a
// scan of the single-cell links; range links are compared one by one in both cases. The order of
// the result is not defined.
std::vector<pugi::xml_node> XlsxSheet::hyperlinks_meeting(const CellRect& area) const {
  std::vector<pugi::xml_node> found;
  if (area.single_cell()) {
    auto [first, last] = single_cell_links_.equal_range(key(area.first));
    for (auto it = first; it != last; ++it) found.push_back(it->second);
  } else {
    for (const auto& [cell, node] : single_cell_links_) {
      if (area.contains(CellRef{static_cast<std::uint32_t>(cell >> 32),
                                static_cast<std::uint32_t>(cell & 0xFFFFFFFF)})) {
        found.push_back(node);
      }
    }
  }
  for (const auto& [rect, node] : range_links_) {
    if (rect.meets(area)) found.push_back(node);
  }
  return found;
}

long XlsxSheet::hyperlink_count(const CellRect& area) {
  index_hyperlinks();
  return static_cast<long>(hyperlinks_meeting(area).size());
}

// Removes each link that meets the area from the relationships, the index and the XML. A link over
// a range goes as a whole: deleting at B3 also removes one that covers B2:B5.
void XlsxSheet::delete_hyperlinks(const CellRect& area) {
  index_hyperlinks();
  std::vector<pugi::xml_node> doomed = hyperlinks_meeting(area);
  // Nothing found means nothing changed, so the part is not marked dirty.
  if (doomed.empty()) return;
  pugi::xml_node list = find_child(part_->root(), "hyperlinks");
  Relationships& relationships = book_->relationships_of(part_name());
  for (pugi::xml_node link : doomed) {
    std::string id;
    for (pugi::xml_attribute attribute : link.attributes()) {
      const char* colon = std::strchr(attribute.name(), ':');
      if (colon != nullptr && std::strcmp(colon + 1, "id") == 0) id = attribute.value();
    }
    if (!id.empty()) relationships.remove(id);
    // The same test index_hyperlinks used to choose the container, so the link is looked for where
    // it was put.
    if (auto rect = parse_cell_rect(link.attribute("ref").value()); rect && rect->single_cell()) {
      auto [first, last] = single_cell_links_.equal_range(key(rect->first));
      for (auto it = first; it != last; ++it) {
        if (it->second == link) {
          single_cell_links_.erase(it);
          // The iterator is no longer valid after the erase, so the loop must end here.
          break;
        }
      }
    } else {
      std::erase_if(range_links_, [&](const auto& entry) { return entry.second == link; });
    }
    // Comes last: the steps above read the link's attributes and compare its node, which this call
    // destroys.
    list.remove_child(link);
  }
  // An empty <hyperlinks> is not allowed.
  if (!find_child(list, "hyperlink")) part_->root().remove_child(list);
  modified();
}

void XlsxSheet::add_hyperlink(CellRef cell, const std::string& address, const std::string& display,
                              const std::string& tooltip) {
  // Refused before the old links and content are touched.
  if (utf8_length(address) > 2079) throw OfficeError("The hyperlink address is too long");
  // Also makes sure the link index exists, so the entry added at the end goes into a complete
  // index.
  delete_hyperlinks(CellRect{cell, cell});
  set_text(cell, display);
  // The attributes quote file names, whose control characters XML cannot
  // hold; the cell's own text keeps them, escaped.
  const std::string display_attribute = without_control_characters(display);
  const std::string tooltip_attribute = without_control_characters(tooltip);
  pugi::xml_node root = part_->root();
  pugi::xml_node list = ensure_child(root, "hyperlinks", kWorksheetOrder);
  pugi::xml_node link = list.append_child((prefix_ + "hyperlink").c_str());
  link.append_attribute("ref").set_value(cell_ref_text(cell).c_str());
  // As in Excel, a "#" begins the sub-address; one at the start makes the
  // link a place inside the workbook.
  if (address.rfind('#', 0) == 0) {
    // "#Sheet2!A1" is stored as the location "Sheet2!A1" and needs no relationship.
    link.append_attribute("location").set_value(address.substr(1).c_str());
  } else {
    std::string target = hyperlink_target_of_link(address);
    std::string id = book_->relationships_of(part_name())
                         .add(relationship_types::kHyperlink, target, true);
    std::string r = declare_named_prefix(root, namespaces::kRelationships.in(book_->conformance()), "r");
    link.append_attribute((r + "id").c_str()).set_value(id.c_str());
  }
  if (!tooltip_attribute.empty()) link.append_attribute("tooltip").set_value(tooltip_attribute.c_str());
  link.append_attribute("display").set_value(display_attribute.c_str());
  single_cell_links_.emplace(key(cell), link);
  take_hyperlink_style(cell);
  modified();
}

// A cell that does not exist yet is created, so that even an empty cell can carry a font.
void XlsxSheet::change_font(CellRef cell, const FontChange& change) {
  pugi::xml_node c = make_cell(cell);
  std::uint32_t format = c.attribute("s").as_uint(0);
  std::uint32_t derived = book_->styles().derive(format, change);
  set_attribute(c, "s", std::to_string(derived).c_str());
  modified();
}

pugi::xml_node XlsxSheet::page_setup_element() {
  modified();
  return ensure_child(part_->root(), "pageSetup", kWorksheetOrder);
}

void XlsxSheet::set_landscape(bool landscape) {
  set_attribute(page_setup_element(), "orientation", landscape ? "landscape" : "portrait");
}

void XlsxSheet::set_scale(std::optional<long> percent) {
  pugi::xml_node sheet_pr = ensure_child(part_->root(), "sheetPr", kWorksheetOrder);
  pugi::xml_node fit = ensure_child(sheet_pr, "pageSetUpPr", kSheetPrOrder);
  // This flag chooses between the two ways of scaling: "0" uses the percentage, "1" the page
  // counts. Switching to fitting leaves an existing "scale" attribute in place.
  set_attribute(fit, "fitToPage", percent ? "0" : "1");
  if (percent) set_attribute(page_setup_element(), "scale", std::to_string(*percent).c_str());
  modified();
}

void XlsxSheet::set_fit_to_width(long pages) {
  // Writes the count only; whether it takes effect depends on the fitToPage flag, which set_scale
  // controls.
  set_attribute(page_setup_element(), "fitToWidth", std::to_string(pages).c_str());
}

void XlsxSheet::set_fit_to_height(long pages) {
  set_attribute(page_setup_element(), "fitToHeight", std::to_string(pages).c_str());
}

void XlsxSheet::set_margin(MarginSide side, double inches) {
  pugi::xml_node margins = find_child(part_->root(), "pageMargins");
  if (!margins) {
    // Every margin is required; these are Excel's defaults.
    margins = ensure_child(part_->root(), "pageMargins", kWorksheetOrder);
    for (auto [name, value] : {std::pair{"left", "0.7"}, {"right", "0.7"}, {"top", "0.75"},
                               {"bottom", "0.75"}, {"header", "0.3"}, {"footer", "0.3"}}) {
      margins.append_attribute(name).set_value(value);
    }
  }
  // Indexed by MarginSide, so the names must stay in the order of that enum.
  const char* names[] = {"left", "right", "top", "bottom"};
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 0.50 is written as "0.5" and
  // 0.7874016 as "0.787402".
  std::snprintf(text, sizeof text, "%g", inches);
  set_attribute(margins, names[static_cast<int>(side)], text);
  modified();
}

}  // namespace parvello::office

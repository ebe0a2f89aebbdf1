// Fuzzes the .xlsx layer the way the Excel linker uses it: open a workbook,
// read the values of its active sheet's used range, link one text cell with
// a HYPERLINK formula and another through the sheet's hyperlinks, set up the
// page for the PDF, save under a new name and open the output again.
//
// What must hold for any input:
//   - the workbook is opened or refused with an OfficeError, nothing else;
//     so is a cell read (a cell that cannot be read stays so);
//   - a HYPERLINK formula reads back as written and shows its text; a
//     hyperlink shows its text; a refused edit leaves the cell as it was;
//   - no other cell changes value;
//   - the save writes a file that opens again with the same values, the
//     formula and the hyperlink; a failed save leaves no output;
//   - the input file is never changed.
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "fuzz/fuzz_support.h"
#include "office/files/office_error.h"
#include "office/files/system_env.h"
#include "office/xlsx/xlsx_sheet.h"
#include "office/xlsx/xlsx_workbook.h"

namespace {

using parvello::fuzz::require;
using parvello::office::CellRect;
using parvello::office::CellRef;
using parvello::office::OfficeError;
using parvello::office::XlsxSheet;
using parvello::office::XlsxValue;
using parvello::office::XlsxWorkbook;

// The corner of the used range whose values are compared: enough for every
// seed, bounded for a sheet that claims a million rows.
constexpr std::uint32_t kWindowRows = 64;
constexpr std::uint32_t kWindowColumns = 16;

constexpr const char* kFormulaTarget = "Exhibits/Ex. 5 \"draft\".pdf#page=3";
constexpr const char* kLinkAddress = "Exhibits/Ex_C #1 100%.pdf#page=2";

struct Edits {
  std::optional<CellRef> formula_cell;
  std::string formula;
  std::string formula_shows;
  std::optional<CellRef> link_cell;
  std::string link_shows;
};

// A cell's value, or the message that refuses it.
struct Reading {
  XlsxValue value;
  std::string error;
};

bool same_value(const XlsxValue& a, const XlsxValue& b) {
  const double* x = std::get_if<double>(&a);
  const double* y = std::get_if<double>(&b);
  if (x && y && std::isnan(*x) && std::isnan(*y)) return true;
  return a == b;
}

bool same_reading(const Reading& a, const Reading& b) {
  return a.error == b.error && same_value(a.value, b.value);
}

Reading read_cell(const XlsxSheet& sheet, CellRef cell) {
  try {
    return {sheet.value(cell), ""};
  } catch (const OfficeError& e) {
    return {std::monostate{}, e.what()};
  }
}

CellRect window_of(const CellRect& used) {
  CellRect window = used;
  window.last.row = std::min(used.last.row, used.first.row + kWindowRows - 1);
  window.last.column = std::min(used.last.column, used.first.column + kWindowColumns - 1);
  return window;
}

std::vector<Reading> values_in(const XlsxSheet& sheet, const CellRect& window) {
  std::vector<Reading> values;
  for (std::uint32_t row = window.first.row; row <= window.last.row; ++row) {
    for (std::uint32_t column = window.first.column; column <= window.last.column; ++column) {
      values.push_back(read_cell(sheet, {row, column}));
    }
  }
  return values;
}

// Values may differ only in the cells that were edited.
void require_same_values(const std::vector<Reading>& before, const std::vector<Reading>& after,
                         const CellRect& window, const Edits& edits, const char* what) {
  std::size_t i = 0;
  for (std::uint32_t row = window.first.row; row <= window.last.row; ++row) {
    for (std::uint32_t column = window.first.column; column <= window.last.column; ++column, ++i) {
      CellRef cell{row, column};
      if (cell == edits.formula_cell || cell == edits.link_cell) continue;
      require(same_reading(before[i], after[i]), what);
    }
  }
}

std::string doubled_quotes(const std::string& text) { return parvello::replace_all(text, "\"", "\"\""); }

// The text cells of the window, in reading order, as the column scan finds them.
std::vector<CellRef> text_cells(const XlsxSheet& sheet, const CellRect& window) {
  std::vector<CellRef> cells;
  for (std::uint32_t row = window.first.row; row <= window.last.row; ++row) {
    for (std::uint32_t column = window.first.column; column <= window.last.column; ++column) {
      if (std::holds_alternative<std::string>(read_cell(sheet, {row, column}).value)) cells.push_back({row, column});
    }
  }
  return cells;
}

Edits edit(XlsxSheet& sheet, const CellRect& window) {
  Edits edits;
  std::vector<CellRef> cells = text_cells(sheet, window);
  if (cells.empty()) cells.push_back(window.first);
  const CellRef formula_cell = cells.front();
  const Reading formula_before = read_cell(sheet, formula_cell);
  const std::string* text = std::get_if<std::string>(&formula_before.value);
  const std::string shows = text ? *text : "Ex. 5";
  const std::string formula =
      "=HYPERLINK(\"" + doubled_quotes(kFormulaTarget) + "\",\"" + doubled_quotes(shows) + "\")";
  try {
    sheet.delete_hyperlinks({formula_cell, formula_cell});
    sheet.set_formula(formula_cell, formula);
    require(sheet.formula(formula_cell) == formula, "a formula does not read back as written");
    require(same_value(sheet.value(formula_cell), shows), "a HYPERLINK formula does not show its text");
    edits.formula_cell = formula_cell;
    edits.formula = formula;
    edits.formula_shows = shows;
  } catch (const OfficeError&) {
    require(same_reading(read_cell(sheet, formula_cell), formula_before), "a refused formula changed its cell");
  }

  if (cells.size() > 1) {
    const CellRef link_cell = cells[1];
    const std::string link_shows = std::get<std::string>(sheet.value(link_cell));
    sheet.add_hyperlink(link_cell, kLinkAddress, link_shows, "Link to Ex_C #1 100%.pdf page 2");
    require(sheet.hyperlink_count({link_cell, link_cell}) == 1, "a cell holds other than one link");
    require(same_value(sheet.value(link_cell), link_shows), "a hyperlink does not show its text");
    edits.link_cell = link_cell;
    edits.link_shows = link_shows;
  }
  // The page setup of the PDF export.
  sheet.set_landscape(true);
  sheet.set_scale(std::nullopt);
  sheet.set_fit_to_width(1);
  sheet.set_fit_to_height(0);
  sheet.set_margin(parvello::office::MarginSide::left, 0.5);
  return edits;
}

void check_output(const std::string& output, const std::string& sheet_name, const CellRect& window,
                  const std::vector<Reading>& values, const Edits& edits) {
  std::unique_ptr<XlsxWorkbook> reopened;
  try {
    reopened = XlsxWorkbook::open(parvello::office::system_env(), output);
  } catch (const OfficeError& e) {
    parvello::fuzz::invariant_broken(std::string("the saved workbook does not open again: ") + e.what());
  }
  XlsxSheet& sheet = reopened->active_sheet();
  require(sheet.name() == sheet_name, "the saved workbook has another active sheet");
  require_same_values(values, values_in(sheet, window), window, edits, "a saved cell changed value");
  if (edits.formula_cell) {
    require(sheet.formula(*edits.formula_cell) == edits.formula, "a saved formula changed");
    require(same_value(sheet.value(*edits.formula_cell), edits.formula_shows),
            "a saved HYPERLINK formula does not show its text");
  }
  if (edits.link_cell) {
    require(sheet.hyperlink_count({*edits.link_cell, *edits.link_cell}) == 1, "a saved link is missing");
    require(same_value(sheet.value(*edits.link_cell), edits.link_shows),
            "a saved hyperlink does not show its text");
  }
}

void run(const std::string& input, const std::string& output) {
  std::unique_ptr<XlsxWorkbook> book;
  try {
    book = XlsxWorkbook::open(parvello::office::system_env(), input);
  } catch (const OfficeError&) {
    return;  // refused with a message: what a bad file gets
  }
  XlsxSheet& sheet = book->active_sheet();
  const std::string sheet_name = sheet.name();
  const CellRect window = window_of(sheet.used_range());
  const std::vector<Reading> before = values_in(sheet, window);
  Edits edits;
  try {
    edits = edit(sheet, window);
  } catch (const OfficeError&) {
    return;  // an edit the workbook refuses; its other cells are checked below
  }
  const std::vector<Reading> after = values_in(sheet, window);
  require_same_values(before, after, window, edits, "an edit changed another cell");
  try {
    book->save_as(output);
  } catch (const OfficeError&) {
    require(!std::filesystem::exists(output), "a failed save left an output behind");
    return;
  }
  book.reset();
  check_output(output, sheet_name, window, after, edits);
  parvello::fuzz::keep_output(input, output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvello::fuzz::fuzz_package(data, size, "xlsx", "workbook", run);
  return 0;
}

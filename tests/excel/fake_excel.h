// A test double of the Excel automation interface.
//
// One sheet of cells in memory, shared by every object the fake hands out and
// open to the test through FakeExcel::state. Opening a workbook needs the file
// to exist (the working copy is a real file); saving and exporting write small
// real files, so the linker's checks and copies run as they do with Excel.
//
// Every switch makes one Excel member fail the way the linker has to cope
// with: a refused formula, a refused Hyperlinks.Add, a refused page setup, a
// failed export, and a few more.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "excel/automation.h"

namespace parvello::testing {

struct FakeLink {
  std::string address;
  std::string text_to_display;
  std::string screen_tip;
};

struct FakeCell {
  excel::CellValue value;
  std::optional<std::string> formula;
  std::vector<FakeLink> links;
  std::optional<long> color;
  std::optional<bool> underline;
};

struct FakePageSetup {
  std::optional<long> orientation;
  std::optional<std::optional<long>> zoom, fit_wide, fit_tall;
  std::optional<double> left, right, top, bottom;
};

struct FakeExcelState {
  std::string sheet_name = "Sheet1";
  std::map<std::pair<long, long>, FakeCell> cells;  // (row, column)
  // The used range as Excel would report it: (first row, first column, rows,
  // columns); by default the cells present.
  std::optional<std::array<long, 4>> used_range;

  struct Switches {
    bool no_running_instance = true;  // attach fails
    bool fail_create = false;
    bool fail_visible = false;
    bool fail_window_state = false;
    bool fail_open = false;
    std::set<long> refused_formula_rows;  // Formula refused on these rows
    bool refuse_formula = false;          // ... or on every row
    bool refuse_hyperlinks_add = false;
    bool refuse_value = false;
    bool refuse_font = false;
    bool refuse_page_setup = false;
    bool fail_export = false;
    bool export_writes_nothing = false;
    bool fail_save = false;
    std::set<long> unreadable_rows;  // Value fails there
  } switches;

  // What happened.
  std::vector<std::string> opened;
  std::vector<std::string> saved_as;
  std::vector<int> saved_formats;
  std::vector<std::string> exported;
  std::vector<std::string> closed;  // names
  FakePageSetup page_setup;
  FakePageSetup page_setup_at_save;  // as it was when the workbook was saved
  std::map<std::string, bool> properties;
  std::optional<long> window_state;
  int created = 0;
  int quits = 0;
  long open_workbooks = 0;

  FakeCell& cell(long row, long column) { return cells[{row, column}]; }
  void set(long row, long column, excel::CellValue value) { cells[{row, column}].value = std::move(value); }
};

// The factory the linker gets; all its objects share `state`.
excel::ApplicationFactory fake_excel_factory(std::shared_ptr<FakeExcelState> state);

}  // namespace parvello::testing

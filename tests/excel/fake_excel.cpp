/*
 * Keeps an Excel session in memory and hands it out through the automation interfaces, from
 * application to workbook, sheet, range, font and links. The factory at the end makes the
 * application, and each object reached from it holds the same shared state, so a value written
 * through one range is read back through another. Ranges store no cells, only coordinates into
 * that state. A switch that is on makes its member throw before it changes the state, so a refused
 * call leaves nothing half done.
 */
#include "tests/excel/fake_excel.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace parvello::testing {

namespace {

using State = std::shared_ptr<FakeExcelState>;

// A cell that holds only links, colour or underline has no content, so formatting or clearing
// links never widens the computed used range.
bool has_content(const FakeCell& cell) {
  return !std::holds_alternative<std::monostate>(cell.value) || cell.formula.has_value();
}

// Addresses a single cell: the font of a larger range changes just its top left cell.
class FakeFont : public excel::Font {
 public:
  FakeFont(State state, long row, long column) : state_(std::move(state)), row_(row), column_(column) {}
  void set_color(long color) override {
    if (state_->switches.refuse_font) throw std::runtime_error("Font refused");
    state_->cell(row_, column_).color = color;
  }
  void set_underline(bool underline) override {
    if (state_->switches.refuse_font) throw std::runtime_error("Font refused");
    state_->cell(row_, column_).underline = underline;
  }

 private:
  State state_;
  long row_, column_;
};

class FakeRange;

class FakeHyperlinks : public excel::Hyperlinks {
 public:
  FakeHyperlinks(State state, long row, long column) : state_(std::move(state)), row_(row), column_(column) {}
  long count() override;
  void remove_all() override;
  // The target comes from `anchor`, not from row_ and column_, so the sheet's own object at (0, 0)
  // can add links too.
  void add(excel::Range& anchor, const std::string& address, const std::string& text_to_display,
           const std::string& screen_tip) override;

 private:
  State state_;
  long row_, column_;  // 0: the whole sheet
};

class FakeRange : public excel::Range {
 public:
  // links_ and font_ copy the member state_, because the parameter has been moved from by then;
  // state_ must therefore stay declared before them.
  FakeRange(State state, long row, long column, long rows, long columns)
      : state_(std::move(state)), row_(row), column_(column), rows_(rows), columns_(columns),
        links_(state_, row, column), font_(state_, row, column) {}

  long rows_count() override { return rows_; }
  long columns_count() override { return columns_; }
  long first_row() override { return row_; }
  long first_column() override { return column_; }
  // Indexes are 1-based and relative to this range: in a range that starts at row 3, row(2) is
  // sheet row 3 + 2 - 1 = 4, with the same columns.
  std::unique_ptr<excel::Range> row(long index) override {
    return std::make_unique<FakeRange>(state_, row_ + index - 1, column_, 1, columns_);
  }
  // Relative as well: from a range starting at row 3, column 2, cells(2, 3) is row 4, column 4.
  // Bounds are not checked, so it can reach past the range.
  std::unique_ptr<excel::Range> cells(long row, long column) override {
    return std::make_unique<FakeRange>(state_, row_ + row - 1, column_ + column - 1, 1, 1);
  }
  // Looks the cell up with find, so that reading an absent cell gives a default value without
  // adding an entry.
  excel::CellValue value() override {
    if (state_->switches.unreadable_rows.count(row_)) throw std::runtime_error("Value unreadable");
    auto found = state_->cells.find({row_, column_});
    return found == state_->cells.end() ? excel::CellValue{} : found->second.value;
  }
  void set_value(const std::string& text) override {
    if (state_->switches.refuse_value) throw std::runtime_error("Value refused");
    FakeCell& cell = state_->cell(row_, column_);
    cell.value = text;
    cell.formula.reset();
  }
  // Nothing is calculated here: the formula is kept as text and the old value cleared. The cell
  // still counts as content because of its formula.
  void set_formula(const std::string& formula) override {
    if (state_->switches.refuse_formula || state_->switches.refused_formula_rows.count(row_)) {
      throw std::runtime_error("Formula refused");
    }
    FakeCell& cell = state_->cell(row_, column_);
    cell.formula = formula;
    cell.value = std::monostate{};
  }
  // Gives row 3, column 2 as "$R3$C2", not as "$B$3".
  std::string address() override { return "$R" + std::to_string(row_) + "$C" + std::to_string(column_); }
  excel::Hyperlinks& hyperlinks() override { return links_; }
  excel::Font& font() override { return font_; }

  long row_index() const { return row_; }
  long column_index() const { return column_; }

 private:
  State state_;
  long row_, column_, rows_, columns_;
  FakeHyperlinks links_;
  FakeFont font_;
};

long FakeHyperlinks::count() {
  auto found = state_->cells.find({row_, column_});
  return found == state_->cells.end() ? 0 : static_cast<long>(found->second.links.size());
}

void FakeHyperlinks::remove_all() { state_->cell(row_, column_).links.clear(); }

// Replaces earlier links on the cell, so it holds exactly one afterwards. The display text becomes
// the value and a formula is dropped.
void FakeHyperlinks::add(excel::Range& anchor, const std::string& address,
                         const std::string& text_to_display, const std::string& screen_tip) {
  if (state_->switches.refuse_hyperlinks_add) throw std::runtime_error("Hyperlinks.Add refused");
  // The cast to a reference throws std::bad_cast for a range that is not one of this file's.
  auto& cell_range = dynamic_cast<FakeRange&>(anchor);
  FakeCell& cell = state_->cell(cell_range.row_index(), cell_range.column_index());
  cell.links = {{address, text_to_display, screen_tip}};
  cell.value = text_to_display;
  cell.formula.reset();
}

class FakePageSetupObject : public excel::PageSetup {
 public:
  explicit FakePageSetupObject(State state) : state_(std::move(state)) {}
  void set_orientation(long o) override { check().orientation = o; }
  // The stored field is a nested optional: passing nullopt sets the outer one and leaves the inner
  // empty, which a test can tell from a zoom never set. The two fit setters work the same way.
  void set_zoom(std::optional<long> p) override { check().zoom = p; }
  void set_fit_to_pages_wide(std::optional<long> p) override { check().fit_wide = p; }
  void set_fit_to_pages_tall(std::optional<long> p) override { check().fit_tall = p; }
  void set_left_margin(double p) override { check().left = p; }
  void set_right_margin(double p) override { check().right = p; }
  void set_top_margin(double p) override { check().top = p; }
  void set_bottom_margin(double p) override { check().bottom = p; }

 private:
  FakePageSetup& check() {
    if (state_->switches.refuse_page_setup) throw std::runtime_error("PageSetup refused");
    return state_->page_setup;
  }
  State state_;
};

class FakeWorksheet : public excel::Worksheet {
 public:
  explicit FakeWorksheet(State state) : state_(state), links_(state, 0, 0), page_setup_(state) {}
  std::string name() override { return state_->sheet_name; }
  // A range set by the test wins. Otherwise this is the bounding box of the cells with content:
  // cells at (2, 3) and (5, 1) give first row 2, first column 1, 4 rows and 3 columns. Zero means
  // none found yet, as rows and columns count from 1.
  std::unique_ptr<excel::Range> used_range() override {
    if (state_->used_range) {
      const auto& r = *state_->used_range;
      return std::make_unique<FakeRange>(state_, r[0], r[1], r[2], r[3]);
    }
    long first_row = 0, first_column = 0, last_row = 0, last_column = 0;
    for (const auto& [where, cell] : state_->cells) {
      if (!has_content(cell)) continue;
      if (first_row == 0 || where.first < first_row) first_row = where.first;
      if (first_column == 0 || where.second < first_column) first_column = where.second;
      last_row = std::max(last_row, where.first);
      last_column = std::max(last_column, where.second);
    }
    // An empty sheet reports one cell, A1, not an empty range.
    if (first_row == 0) return std::make_unique<FakeRange>(state_, 1, 1, 1, 1);
    return std::make_unique<FakeRange>(state_, first_row, first_column, last_row - first_row + 1,
                                       last_column - first_column + 1);
  }
  std::unique_ptr<excel::Range> cells(long row, long column) override {
    return std::make_unique<FakeRange>(state_, row, column, 1, 1);
  }
  excel::Hyperlinks& hyperlinks() override { return links_; }
  excel::PageSetup& page_setup() override { return page_setup_; }

 private:
  State state_;
  FakeHyperlinks links_;
  FakePageSetupObject page_setup_;
};

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Also catches a path that could not be opened, since the stream is then already in a failed
  // state.
  if (!out) throw std::runtime_error("Could not write " + path);
}

class FakeWorkbook : public excel::Workbook {
 public:
  FakeWorkbook(State state, std::string path) : state_(std::move(state)), path_(std::move(path)) {}
  std::string name() override {
    check_open();
    return std::filesystem::path(path_).filename().string();
  }
  // The sheet is made once and kept, so repeated calls return the same object.
  std::shared_ptr<excel::Worksheet> active_sheet() override {
    check_open();
    if (!sheet_) sheet_ = std::make_shared<FakeWorksheet>(state_);
    return sheet_;
  }
  // The flag is ignored and nothing is written. The recorded name is that of the current path, so
  // after save_as it is the new one.
  void close(bool) override {
    check_open();
    state_->closed.push_back(std::filesystem::path(path_).filename().string());
    closed_ = true;
    --state_->open_workbooks;
  }
  // The file is written first, so a failed write records nothing. The page setup is copied at this
  // point to show which settings were in place before saving.
  void save_as(const std::string& path, int file_format) override {
    check_open();
    if (state_->switches.fail_save) throw std::runtime_error("SaveAs failed");
    write_file(path, "fake workbook");
    state_->saved_as.push_back(path);
    state_->saved_formats.push_back(file_format);
    state_->page_setup_at_save = state_->page_setup;
    path_ = path;
  }
  void export_as_fixed_format(int type, const std::string& filename, int, bool, bool, bool) override {
    check_open();
    if (state_->switches.fail_export) throw std::runtime_error("Export failed");
    if (type != 0) throw std::runtime_error("Not PDF");
    // With this switch the call succeeds and is recorded, yet leaves no file.
    if (!state_->switches.export_writes_nothing) write_file(filename, "%PDF-1.4 fake");
    state_->exported.push_back(filename);
  }
  bool closed() const { return closed_; }

 private:
  void check_open() const {
    if (closed_) throw std::runtime_error("The object has been disconnected");
  }
  State state_;
  std::string path_;
  bool closed_ = false;
  std::shared_ptr<FakeWorksheet> sheet_;
};

class FakeWorkbooks : public excel::Workbooks {
 public:
  explicit FakeWorkbooks(State state) : state_(std::move(state)) {}
  long count() override {
    prune();
    return static_cast<long>(open_.size());
  }
  std::shared_ptr<excel::Workbook> item(long index) override {
    prune();
    if (index < 1 || index > static_cast<long>(open_.size())) throw std::out_of_range("No such workbook");
    return open_[static_cast<std::size_t>(index - 1)];
  }
  // Checks that the file exists but does not read it: each workbook shows the cells of the shared
  // state.
  std::shared_ptr<excel::Workbook> open(const std::string& path) override {
    if (state_->switches.fail_open) throw std::runtime_error("The file is damaged");
    if (!std::filesystem::exists(path)) throw std::runtime_error("No such file: " + path);
    auto book = std::make_shared<FakeWorkbook>(state_, path);
    open_.push_back(book);
    state_->opened.push_back(path);
    ++state_->open_workbooks;
    return book;
  }

 private:
  // Runs before counting or indexing, so closed workbooks drop out and later ones move up: once
  // the first of two is closed, item(1) is the former second.
  void prune() {
    std::erase_if(open_, [](const auto& book) { return book->closed(); });
  }
  State state_;
  std::vector<std::shared_ptr<FakeWorkbook>> open_;
};

class FakeApplication : public excel::Application {
 public:
  explicit FakeApplication(State state) : state_(state), books_(state) {}
  // A property never set reads as false, and reading it adds that entry to the map.
  bool get_property(const std::string& name) override { return state_->properties[name]; }
  void set_property(const std::string& name, bool value) override {
    if (name == "Visible" && state_->switches.fail_visible) throw std::runtime_error("Visible refused");
    state_->properties[name] = value;
  }
  void set_window_state(long window_state) override {
    if (state_->switches.fail_window_state) throw std::runtime_error("WindowState refused");
    state_->window_state = window_state;
  }
  excel::Workbooks& workbooks() override { return books_; }
  // Only counts the call; workbooks stay open, so open_workbooks still shows those not closed.
  void quit() override { ++state_->quits; }

 private:
  State state_;
  FakeWorkbooks books_;
};

}  // namespace

// The returned function keeps the state alive. Each successful call, attaching or creating, raises
// `created` and gives a new application with its own workbook list over the same cells.
excel::ApplicationFactory fake_excel_factory(std::shared_ptr<FakeExcelState> state) {
  return [state](const std::string& prog_id, excel::Connection connection) -> std::shared_ptr<excel::Application> {
    if (prog_id != "Excel.Application") throw std::runtime_error("Unknown application " + prog_id);
    if (connection == excel::Connection::attach && state->switches.no_running_instance) {
      throw std::runtime_error("Operation unavailable");
    }
    if (connection == excel::Connection::create && state->switches.fail_create) {
      throw std::runtime_error("Server execution failed");
    }
    ++state->created;
    return std::make_shared<FakeApplication>(state);
  };
}

}  // namespace parvello::testing

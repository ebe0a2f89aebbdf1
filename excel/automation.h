// The Excel automation interface: every member of Excel that the Excel linker
// calls, as abstract C++ classes.
//
// The linker talks to nothing else, so it runs unchanged on our own .xlsx
// implementation (excel/xlsx_automation.cpp over office/xlsx/) and on the
// test double of the tests. Any member may throw (std::exception); every call
// site guards it.
//
// Cells are addressed as Excel addresses them: rows and columns counted from
// 1, on the sheet (Worksheet::cells) or within a range (Range::cells).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace parvello::excel {

// A cell's Value: empty, a number (dates are numbers too), text or a boolean.
// An error value such as #N/A reads as its text.
using CellValue = std::variant<std::monostate, double, std::string, bool>;

class Range;

class Font {
 public:
  virtual ~Font() = default;
  // Excel colour values are BGR: 0 is black.
  virtual void set_color(long color) = 0;
  virtual void set_underline(bool underline) = 0;
};

// The hyperlinks of a cell (Count, Delete) or of a sheet (Add).
class Hyperlinks {
 public:
  virtual ~Hyperlinks() = default;
  virtual long count() = 0;
  virtual void remove_all() = 0;  // Delete(): the links go, the cell keeps its value
  // Add(Anchor, Address, TextToDisplay, ScreenTip): the anchor cell then shows
  // the display text.
  virtual void add(Range& anchor, const std::string& address, const std::string& text_to_display,
                   const std::string& screen_tip) = 0;
};

class Range {
 public:
  virtual ~Range() = default;
  virtual long rows_count() = 0;     // Rows.Count
  virtual long columns_count() = 0;  // Columns.Count
  virtual long first_row() = 0;      // Row: the sheet row of the top-left cell
  virtual long first_column() = 0;   // Column: its sheet column
  virtual std::unique_ptr<Range> row(long index) = 0;  // Rows(i), from 1
  // Cells(row, column), counted from 1 from the range's top-left cell.
  virtual std::unique_ptr<Range> cells(long row, long column) = 0;
  // The members below act on the range's top-left cell, the way the linker
  // uses them: on single cells.
  virtual CellValue value() = 0;
  // True for a formula whose result the file does not hold (it was written
  // by a program that does not calculate): its value then reads as empty.
  // Excel calculates every formula, so its answer is always false.
  virtual bool formula_not_calculated() { return false; }
  virtual void set_value(const std::string& text) = 0;
  virtual void set_formula(const std::string& formula) = 0;  // "=HYPERLINK(...)"
  virtual std::string address() = 0;                         // "$B$2"
  virtual Hyperlinks& hyperlinks() = 0;
  virtual Font& font() = 0;
};

// PageSetup members as the linker sets them. A value that Excel takes as
// "a number or False" is an optional here: nothing stands for False.
class PageSetup {
 public:
  virtual ~PageSetup() = default;
  virtual void set_orientation(long orientation) = 0;  // 1 portrait, 2 landscape
  virtual void set_zoom(std::optional<long> percent) = 0;
  virtual void set_fit_to_pages_wide(std::optional<long> pages) = 0;
  virtual void set_fit_to_pages_tall(std::optional<long> pages) = 0;
  // Margins in points.
  virtual void set_left_margin(double points) = 0;
  virtual void set_right_margin(double points) = 0;
  virtual void set_top_margin(double points) = 0;
  virtual void set_bottom_margin(double points) = 0;
};

class Worksheet {
 public:
  virtual ~Worksheet() = default;
  virtual std::string name() = 0;
  virtual std::unique_ptr<Range> used_range() = 0;
  virtual std::unique_ptr<Range> cells(long row, long column) = 0;
  virtual Hyperlinks& hyperlinks() = 0;
  virtual PageSetup& page_setup() = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  virtual std::string name() = 0;
  virtual std::shared_ptr<Worksheet> active_sheet() = 0;
  virtual void close(bool save_changes) = 0;
  // SaveAs(Filename, FileFormat): 51 is the Open XML workbook without macros.
  // The workbook then stands for the file written.
  virtual void save_as(const std::string& path, int file_format) = 0;
  // ExportAsFixedFormat(Type, Filename, Quality, IncludeDocProperties,
  // IgnorePrintAreas, OpenAfterPublish): Type 0 is PDF, Quality 0 standard.
  virtual void export_as_fixed_format(int type, const std::string& filename, int quality,
                                      bool include_doc_properties, bool ignore_print_areas,
                                      bool open_after_publish) = 0;
};

class Workbooks {
 public:
  virtual ~Workbooks() = default;
  virtual long count() = 0;
  virtual std::shared_ptr<Workbook> item(long index) = 0;  // from 1
  virtual std::shared_ptr<Workbook> open(const std::string& path) = 0;
};

// Application properties are reached by name, as a late-bound client does:
// "Visible", "DisplayAlerts", "ScreenUpdating", "EnableEvents".
class Application {
 public:
  virtual ~Application() = default;
  virtual bool get_property(const std::string& name) = 0;
  virtual void set_property(const std::string& name, bool value) = 0;
  virtual void set_window_state(long state) = 0;  // -4140 minimised
  virtual Workbooks& workbooks() = 0;
  virtual void quit() = 0;
};

// How the factory finds its application: the instance already running
// (attach; throws when there is none) or a new one (create).
enum class Connection { attach, create };

// Returns the application for a programmatic identifier ("Excel.Application").
// Throws when no application answers to it. Ours keeps one running instance
// per process: attach gives it back until it has quit.
std::shared_ptr<Application> create_application(const std::string& prog_id,
                                                Connection connection = Connection::create);

using ApplicationFactory =
    std::function<std::shared_ptr<Application>(const std::string& prog_id, Connection connection)>;

}  // namespace parvello::excel

// Our Excel: the automation interface implemented on the workbook model of
// office/xlsx_workbook.h.
//
// Objects handed out stay valid as long as the caller holds them, like COM
// references; once their workbook is closed (or the application has quit)
// every call on them throws, as a call on a disconnected COM object fails.
// The process has at most one running application, which attach returns.
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/text.h"
#include "excel/automation.h"
#include "office/xlsx/xlsx_workbook.h"

namespace parvello::excel {

namespace {

using office::CellRect;
using office::CellRef;

// One open workbook as every object of it sees it: the model, gone once the
// workbook is closed.
struct OpenBook {
  // Ranges, fonts, sheets and the workbook object share this OpenBook through shared_ptr, so
  // resetting the model here cuts them all off at once, while the OpenBook itself lives until the
  // last of them goes.
  std::unique_ptr<office::XlsxWorkbook> model;

  // Calls that need the model go through here, which turns a closed workbook into an exception
  // instead of a null dereference.
  office::XlsxWorkbook& workbook() {
    if (!model) throw std::runtime_error("The workbook has been closed");
    return *model;
  }
  // The active sheet is looked up at each call, so the objects below keep a position and no
  // pointer into the model.
  office::XlsxSheet& sheet() { return workbook().active_sheet(); }
};

// The fixed return type lets one lambda serve every alternative; an alternative added to XlsxValue
// must convert to CellValue or this no longer compiles.
CellValue to_cell_value(const office::XlsxValue& value) {
  return std::visit([](const auto& v) -> CellValue { return v; }, value);
}

// Turns 1-based coordinates into a CellRef. The range is checked while the numbers are still
// signed, because a row of 0 or -1 would otherwise wrap or pass as a valid-looking unsigned value.
CellRef cell_at(long row, long column) {
  if (row < 1 || row > static_cast<long>(office::kMaxRows) || column < 1 ||
      column > static_cast<long>(office::kMaxColumns)) {
    throw std::out_of_range("Cells(" + std::to_string(row) + ", " + std::to_string(column) +
                            ") lies outside the sheet");
  }
  return CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
}

class XlsxRange;

// The font of a single cell. Each setter fills one field of FontChange and leaves the other empty,
// so colour and underline are passed on independently.
class RangeFont : public Font {
 public:
  RangeFont(std::shared_ptr<OpenBook> book, CellRef cell) : book_(std::move(book)), cell_(cell) {}
  void set_color(long color) override {
    // Excel colours are 0x00BBGGRR; the file wants AARRGGBB.
    char argb[9];
    // The low byte is red and is written first, after a fixed alpha of FF: 0xC16305 becomes
    // "FF0563C1". Eight digits and the terminator fill the buffer exactly.
    std::snprintf(argb, sizeof argb, "FF%02lX%02lX%02lX", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    book_->sheet().change_font(cell_, office::FontChange{std::string(argb), std::nullopt});
  }
  void set_underline(bool underline) override {
    book_->sheet().change_font(cell_, office::FontChange{std::nullopt, underline});
  }

 private:
  std::shared_ptr<OpenBook> book_;
  CellRef cell_;
};

// Counting and removing cover the whole area, whereas add places its link at the anchor it is
// given. The body of add comes after XlsxRange because it needs that class complete.
class AreaHyperlinks : public Hyperlinks {
 public:
  AreaHyperlinks(std::shared_ptr<OpenBook> book, CellRect area) : book_(std::move(book)), area_(area) {}
  long count() override { return book_->sheet().hyperlink_count(area_); }
  void remove_all() override { book_->sheet().delete_hyperlinks(area_); }
  void add(Range& anchor, const std::string& address, const std::string& text_to_display,
           const std::string& screen_tip) override;

 private:
  std::shared_ptr<OpenBook> book_;
  CellRect area_;
};

// A rectangle of cells in one open book. Values, formulas, text and font act on its top-left cell,
// while hyperlinks cover the full area.
class XlsxRange : public Range {
 public:
  XlsxRange(std::shared_ptr<OpenBook> book, CellRect area)
      : book_(std::move(book)), area_(area), hyperlinks_(book_, area), font_(book_, area.first) {}

  long rows_count() override {
    // Called only for its exception: the size comes from area_ and would still be answered after
    // the workbook was closed.
    book_->workbook();
    return static_cast<long>(area_.last.row - area_.first.row + 1);
  }
  long columns_count() override {
    book_->workbook();
    return static_cast<long>(area_.last.column - area_.first.column + 1);
  }
  long first_row() override { return static_cast<long>(area_.first.row); }
  long first_column() override { return static_cast<long>(area_.first.column); }
  // The index is 1-based within this range: row(2) of C5:F9 is C6:F6. Only the sheet's limits are
  // checked, so an index past the range's last row gives a row below it.
  std::unique_ptr<Range> row(long index) override {
    CellRef first = cell_at(static_cast<long>(area_.first.row) + index - 1, area_.first.column);
    return std::make_unique<XlsxRange>(book_, CellRect{first, {first.row, area_.last.column}});
  }
  std::unique_ptr<Range> cells(long row, long column) override {
    // Both numbers count from the range's own corner, hence the -1: cells(2, 1) of B3:D9 is B4.
    CellRef cell = cell_at(static_cast<long>(area_.first.row) + row - 1,
                           static_cast<long>(area_.first.column) + column - 1);
    return std::make_unique<XlsxRange>(book_, CellRect{cell, cell});
  }
  CellValue value() override { return to_cell_value(book_->sheet().value(area_.first)); }
  bool formula_not_calculated() override { return book_->sheet().formula_not_calculated(area_.first); }
  void set_value(const std::string& text) override { book_->sheet().set_text(area_.first, text); }
  void set_formula(const std::string& formula) override {
    book_->sheet().set_formula(area_.first, formula);
  }
  std::string address() override {
    book_->workbook();
    if (area_.single_cell()) return office::absolute_ref_text(area_.first);
    return office::absolute_ref_text(area_.first) + ":" + office::absolute_ref_text(area_.last);
  }
  // The reference points into this range object, so the caller must keep the range alive while
  // using it.
  Hyperlinks& hyperlinks() override { return hyperlinks_; }
  Font& font() override { return font_; }

  const CellRect& area() const { return area_; }
  const OpenBook* book() const { return book_.get(); }

 private:
  // Members are initialised in this order, and the constructor builds hyperlinks_ and font_ from
  // book_ after moving the argument into it; book_ must therefore stay first.
  std::shared_ptr<OpenBook> book_;
  CellRect area_;
  AreaHyperlinks hyperlinks_;
  RangeFont font_;
};

void AreaHyperlinks::add(Range& anchor, const std::string& address, const std::string& text_to_display,
                         const std::string& screen_tip) {
  auto* cell = dynamic_cast<XlsxRange*>(&anchor);
  // The cast yields null for a Range of another implementation, and comparing the OpenBook
  // addresses rejects an anchor from another workbook. Without this the link would land at the
  // same position in the wrong book.
  if (cell == nullptr || cell->book() != book_.get()) {
    throw std::invalid_argument("The anchor of a hyperlink must be a cell of this sheet");
  }
  book_->sheet().add_hyperlink(cell->area().first, address, text_to_display, screen_tip);
}

// Checks each page setting before handing it to the sheet, so a rejected value throws and leaves
// the sheet's setting unchanged.
class SheetPageSetup : public PageSetup {
 public:
  explicit SheetPageSetup(std::shared_ptr<OpenBook> book) : book_(std::move(book)) {}
  void set_orientation(long orientation) override {
    if (orientation != 1 && orientation != 2) throw std::invalid_argument("Unknown page orientation");
    book_->sheet().set_landscape(orientation == 2);
  }
  void set_zoom(std::optional<long> percent) override {
    // An empty zoom skips the limits and is passed on as empty.
    if (percent && (*percent < 10 || *percent > 400)) {
      throw std::invalid_argument("The zoom must lie between 10 and 400 percent");
    }
    book_->sheet().set_scale(percent);
  }
  void set_fit_to_pages_wide(std::optional<long> pages) override {
    book_->sheet().set_fit_to_width(checked(pages));
  }
  void set_fit_to_pages_tall(std::optional<long> pages) override {
    book_->sheet().set_fit_to_height(checked(pages));
  }
  void set_left_margin(double points) override { margin(office::MarginSide::left, points); }
  void set_right_margin(double points) override { margin(office::MarginSide::right, points); }
  void set_top_margin(double points) override { margin(office::MarginSide::top, points); }
  void set_bottom_margin(double points) override { margin(office::MarginSide::bottom, points); }

 private:
  // An empty count becomes 0, which is how the PDF set-up's free page height reaches the sheet.
  static long checked(std::optional<long> pages) {
    if (pages && (*pages < 0 || *pages > 32767)) throw std::invalid_argument("Invalid number of pages");
    return pages.value_or(0);
  }
  void margin(office::MarginSide side, double points) {
    // Written as a negated comparison so that NaN is refused as well. Points are then divided by
    // 72 to give inches: 36 becomes 0.5.
    if (!(points >= 0) || points > 1000) throw std::invalid_argument("Invalid margin");
    book_->sheet().set_margin(side, points / 72.0);
  }
  std::shared_ptr<OpenBook> book_;
};

class XlsxWorksheet : public Worksheet {
 public:
  // The book is copied rather than moved, since three members are built from it. The sheet's
  // hyperlinks span every cell up to the last row and column.
  explicit XlsxWorksheet(std::shared_ptr<OpenBook> book)
      : book_(book), hyperlinks_(book, CellRect{{1, 1}, {office::kMaxRows, office::kMaxColumns}}),
        page_setup_(book) {}
  std::string name() override { return book_->sheet().name(); }
  std::unique_ptr<Range> used_range() override {
    return std::make_unique<XlsxRange>(book_, book_->sheet().used_range());
  }
  std::unique_ptr<Range> cells(long row, long column) override {
    // Building a range does not touch the model, so the closed workbook is caught here, before the
    // coordinates are judged.
    book_->workbook();
    CellRef cell = cell_at(row, column);
    return std::make_unique<XlsxRange>(book_, CellRect{cell, cell});
  }
  Hyperlinks& hyperlinks() override { return hyperlinks_; }
  PageSetup& page_setup() override { return page_setup_; }

 private:
  std::shared_ptr<OpenBook> book_;
  AreaHyperlinks hyperlinks_;
  SheetPageSetup page_setup_;
};

class XlsxApplication;

class XlsxWorkbookObject : public Workbook {
 public:
  XlsxWorkbookObject(XlsxApplication& app, std::unique_ptr<office::XlsxWorkbook> model)
      : app_(&app), book_(std::make_shared<OpenBook>()) {
    book_->model = std::move(model);
  }
  std::string name() override { return book_->workbook().name(); }
  std::shared_ptr<Worksheet> active_sheet() override {
    book_->workbook();
    // Made on first use and then kept, so repeated calls return the same object and references
    // from its page_setup() last as long as the workbook object.
    if (!sheet_) sheet_ = std::make_shared<XlsxWorksheet>(book_);
    return sheet_;
  }
  void close(bool save_changes) override;
  void save_as(const std::string& path, int file_format) override {
    if (file_format != 51) {
      throw std::invalid_argument("Only the Open XML workbook format (51) can be written");
    }
    book_->workbook().save_as(path);
  }
  // The quality and the three flags are accepted to match the interface and have no effect on the
  // export.
  void export_as_fixed_format(int type, const std::string& filename, int /*quality*/,
                              bool /*include_doc_properties*/, bool /*ignore_print_areas*/,
                              bool /*open_after_publish*/) override {
    if (type != 0) throw std::invalid_argument("Only PDF (type 0) can be exported");
    book_->workbook().export_pdf(filename);
  }

  // Closing without saving: the model goes, every object of the book dies.
  void discard() { book_->model.reset(); }

 private:
  // Does not own the application, which owns the list of workbooks; shared pointers both ways
  // would keep each other alive. The application must outlive any call to close.
  XlsxApplication* app_;
  std::shared_ptr<OpenBook> book_;
  std::shared_ptr<XlsxWorksheet> sheet_;
};

class XlsxWorkbooks : public Workbooks {
 public:
  explicit XlsxWorkbooks(XlsxApplication& app) : app_(&app) {}
  long count() override;
  std::shared_ptr<Workbook> item(long index) override;
  std::shared_ptr<Workbook> open(const std::string& path) override;

  // Compares addresses only. Erasing may release the last reference to the workbook and destroy
  // it.
  void forget(const Workbook* book) {
    std::erase_if(open_, [&](const auto& b) { return b.get() == book; });
  }
  // Each model is discarded before the list is cleared, because a caller may still hold a
  // workbook; clearing alone would leave that one usable after the application has quit.
  void close_all() {
    for (auto& book : open_) book->discard();
    open_.clear();
  }

 private:
  XlsxApplication* app_;
  std::vector<std::shared_ptr<XlsxWorkbookObject>> open_;
};

class XlsxApplication : public Application {
 public:
  // The list receives the application before it is fully built, which works because its
  // constructor only stores the address.
  XlsxApplication() : workbooks_(*this) {}

  bool get_property(const std::string& name) override {
    check_running();
    auto found = properties_.find(name);
    if (found == properties_.end()) throw std::invalid_argument("Unknown property " + name);
    return found->second;
  }
  void set_property(const std::string& name, bool value) override {
    check_running();
    auto found = properties_.find(name);
    // Names outside the fixed set in properties_ throw and are not added, so a misspelt property
    // does not pass unnoticed.
    if (found == properties_.end()) throw std::invalid_argument("Unknown property " + name);
    found->second = value;
  }
  void set_window_state(long state) override {
    check_running();
    window_state_ = state;
  }
  Workbooks& workbooks() override {
    check_running();
    return workbooks_;
  }
  // Open workbooks are dropped without saving. A second quit throws, as the application is no
  // longer running.
  void quit() override {
    check_running();
    workbooks_.close_all();
    running_ = false;
  }

  // Lets attach ask about the state without an exception.
  bool running() const { return running_; }
  void check_running() const {
    if (!running_) throw std::runtime_error("Excel is no longer running");
  }
  XlsxWorkbooks& books() { return workbooks_; }

 private:
  XlsxWorkbooks workbooks_;
  std::map<std::string, bool> properties_ = {
      {"Visible", true}, {"DisplayAlerts", true}, {"ScreenUpdating", true}, {"EnableEvents", true}};
  long window_state_ = -4143;  // normal
  bool running_ = true;
};

// Saving comes first, so if it throws the workbook stays open and listed. The bare workbook() call
// makes closing twice an error even when nothing is saved. forget comes last because it may
// destroy this object, after which no member may be touched.
void XlsxWorkbookObject::close(bool save_changes) {
  if (save_changes) book_->workbook().save_as(book_->workbook().path());
  book_->workbook();
  discard();
  app_->books().forget(this);
}

long XlsxWorkbooks::count() {
  app_->check_running();
  return static_cast<long>(open_.size());
}

// Indexes start at 1 and move up when a workbook closes, which is why quit_excel can keep asking
// for item 1 until the count is 0.
std::shared_ptr<Workbook> XlsxWorkbooks::item(long index) {
  app_->check_running();
  if (index < 1 || index > static_cast<long>(open_.size())) {
    throw std::out_of_range("Workbooks(" + std::to_string(index) + ") does not exist");
  }
  return open_[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<Workbook> XlsxWorkbooks::open(const std::string& path) {
  app_->check_running();
  // The model is opened before the list is changed, so a file that fails to open with an exception
  // leaves the list as it was.
  auto book = std::make_shared<XlsxWorkbookObject>(*app_, office::XlsxWorkbook::open(path));
  open_.push_back(book);
  return book;
}

std::mutex running_mutex;
// Weak, so this record does not keep an application alive once its callers let go. The mutex
// guards this pointer, not the calls made on the application.
std::weak_ptr<XlsxApplication> running_application;

}  // namespace

std::shared_ptr<Application> create_application(const std::string& prog_id, Connection connection) {
  if (!equals_ignore_case_ascii(prog_id, "Excel.Application")) {
    throw std::invalid_argument("No application is registered as " + prog_id);
  }
  std::lock_guard<std::mutex> lock(running_mutex);
  if (connection == Connection::attach) {
    auto running = running_application.lock();
    // Both tests are needed: the pointer is empty once the application is destroyed, while one
    // that has quit may still be held by a caller. The exception is what sends initialize_excel on
    // to create a new one.
    if (!running || !running->running()) throw std::runtime_error("Excel is not running");
    return running;
  }
  auto created = std::make_shared<XlsxApplication>();
  // Recorded under the same lock, so a later attach finds this application.
  running_application = created;
  return created;
}

}  // namespace parvello::excel

// The Excel linker's instance and workbook: starting Excel hidden, choosing
// the workbook and opening a working copy of it, listing the header row's
// columns, and the clean-up that closes everything and deletes the copy.
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "core/text.h"
#include "core/trace.h"
#include "excel/excel_linker.h"
#include "excel/value_text.h"
#include "office/xlsx/xlsx_cells.h"
#include "office/files/atomic_file.h"
#include "office/files/private_folder.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

constexpr const char* kProgId = "Excel.Application";
// XlWindowState's minimised.
constexpr long kMinimised = -4140;
// Excel lets go of a closed file a moment after closing it.
constexpr std::chrono::seconds kReleaseDelay{1};

bool same_file_path(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

office::PrivateFolder private_copy_folder() {
  Result<office::PrivateFolder> folder = office::PrivateFolder::create("excel-copy");
  if (!folder.ok()) throw std::runtime_error(folder.status().message());
  return std::move(folder).value();
}

}  // namespace

bool ExcelAutoLinker::initialize_excel() {
  trace("Initializing Excel COM application...");
  try {
    std::shared_ptr<excel::Application> app;
    try {
      app = factory_(kProgId, excel::Connection::attach);
    } catch (const std::exception&) {
      app = nullptr;
    }
    if (app) {
      trace("Connected to existing Excel instance");
    } else {
      app = factory_(kProgId, excel::Connection::create);
      if (!app) throw std::runtime_error("no application answers to " + std::string(kProgId));
      trace("Created new Excel instance");
    }
    excel_app_ = app;
    for (const char* property : {"Visible", "DisplayAlerts", "ScreenUpdating", "EnableEvents"}) {
      excel_app_->set_property(property, false);
    }
    try {
      excel_app_->set_window_state(kMinimised);
    } catch (const std::exception&) {
      // A hidden Excel may refuse a window state; it stays hidden all the same.
    }
    const long count = excel_app_->workbooks().count();
    trace("Excel initialized successfully (hidden). Current workbooks: " + std::to_string(count));
    return true;
  } catch (const std::exception& e) {
    trace(std::string("Error initializing Excel: ") + e.what());
    throw std::runtime_error(std::string("Could not initialize Microsoft Excel: ") + e.what());
  }
}

std::string ExcelAutoLinker::working_copy_name_for(const std::string& chosen_path) const {
  const fs::path chosen(chosen_path);
  const std::string suffix = in_bates_mode() ? "_with_bates_links" : "_with_exhibit_links";
  return office::free_name(chosen.parent_path().string(), chosen.stem().string() + suffix,
                           chosen.extension().string());
}

std::optional<std::string> ExcelAutoLinker::select_excel_file() {
  initialize_excel();
  std::optional<std::string> chosen = prompts_->open_file(
      "Select Excel File", {{"Excel files", "*.xlsx *.xls *.xlsm"}, {"All files", "*.*"}});
  if (!chosen) return std::nullopt;
  Status opened = open_workbook(*chosen);
  if (!opened.ok()) throw std::runtime_error(opened.message());
  return chosen;
}

Status ExcelAutoLinker::open_workbook(const std::string& path) {
  try {
    if (!excel_app_) initialize_excel();
  } catch (const std::exception& e) {
    return Status::failed(e.what());
  }
  std::string copy;
  try {
    original_excel_path_ = fs::absolute(path).string();
    if (workbook_) {
      try {
        workbook_->close(false);
      } catch (const std::exception&) {
        // The earlier workbook is given up either way.
      }
      workbook_ = nullptr;
    }
    // The copy lives in a folder of our own, so that a read-only folder or a
    // run that dies leaves nothing beside the user's workbook.
    office::PrivateFolder copy_folder = private_copy_folder();
    const fs::path chosen(*original_excel_path_);
    copy = copy_folder.file(chosen.stem().string() + (in_bates_mode() ? "_with_bates_links" : "_with_exhibit_links") +
                            chosen.extension().string());
    // The copy keeps the chosen file's modification time and appears whole
    // or not at all.
    const Status copied = office::copy_to_new_file(*original_excel_path_, copy);
    if (!copied.ok()) throw std::runtime_error(replace_all(copied.message(), copy, *original_excel_path_));
    workbook_ = excel_app_->workbooks().open(copy);
    worksheet_ = workbook_->active_sheet();
    excel_file_path_ = copy;
    working_copy_path_ = copy;
    working_folder_ = std::move(copy_folder);  // the earlier workbook's copy goes with its folder
    trace("Working on sheet: " + worksheet_->name());
    trace("Original file remains untouched at: " + *original_excel_path_);
    trace("Working on copy at: " + copy);
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("Error opening Excel file: ") + e.what());
    workbook_ = nullptr;
    // The working copy is ours; the user knows the file they chose.
    std::string error = e.what();
    if (!copy.empty()) error = replace_all(error, copy, original_excel_path_.value_or(path));
    return Status::failed("Could not open Excel file: " + error);
  }
}

std::string ExcelAutoLinker::get_column_letter(long col_index) {
  if (col_index < 1 || col_index > static_cast<long>(office::kMaxColumns)) return "";
  return office::column_letters(static_cast<std::uint32_t>(col_index));
}

std::vector<ColumnInfo> ExcelAutoLinker::get_available_columns() {
  std::vector<ColumnInfo> columns;
  if (!worksheet_) return columns;
  try {
    auto used = worksheet_->used_range();
    if (used->rows_count() < 1) return columns;
    // The header row is sheet row 1 and a column's index is its sheet column,
    // as the scan reads them; for a used range that begins at A1 these are
    // the used range's first row and columns.
    const long last_column = used->first_column() + used->columns_count() - 1;
    for (long i = 1; i <= last_column; ++i) {
      try {
        excel::CellValue value = worksheet_->cells(1, i)->value();
        std::string header = std::holds_alternative<std::monostate>(value)
                                 ? "(Empty)"
                                 : excel::default_text_form(value);
        std::string letter = get_column_letter(i);
        columns.push_back({i, letter, header, "Column " + letter + ": " + header});
      } catch (const std::exception& e) {
        trace("Error reading column " + std::to_string(i) + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    trace(std::string("Error getting columns: ") + e.what());
    return {};
  }
  return columns;
}

// Closes every workbook still open, then quits Excel; failures are traced
// and the clean-up goes on.
void ExcelAutoLinker::quit_excel() {
  try {
    excel_app_->set_property("ScreenUpdating", true);
    excel_app_->set_property("EnableEvents", true);
    while (excel_app_->workbooks().count() > 0) {
      try {
        auto open = excel_app_->workbooks().item(1);
        trace("Force closing: " + open->name());
        open->close(false);
      } catch (const std::exception& e) {
        trace(std::string("Error force closing workbook: ") + e.what());
        break;
      }
    }
    excel_app_->quit();
  } catch (const std::exception& e) {
    trace(std::string("Error quitting Excel: ") + e.what());
  }
  excel_app_ = nullptr;
}

void ExcelAutoLinker::delete_working_copy(const std::optional<std::string>& copy) {
  std::error_code ec;
  if (!copy || !fs::exists(*copy, ec)) return;
  for (const std::string& output : saved_outputs_) {
    if (!same_file_path(output, *copy)) continue;
    trace("Working copy kept: the linked workbook was saved under its name");
    return;
  }
  std::this_thread::sleep_for(kReleaseDelay);
  if (fs::remove(*copy, ec) && !ec) {
    trace("✓ Working copy file deleted successfully");
  } else {
    trace("✗ Could not delete working copy file: " + (ec ? ec.message() : "it is gone"));
    trace("You may need to delete it manually");
  }
}

void ExcelAutoLinker::cleanup() {
  try {
    trace("Starting Excel cleanup...");
    const std::optional<std::string> file_to_delete = working_copy_path_;
    if (workbook_) {
      try {
        trace("Closing workbook: " + workbook_->name());
        workbook_->close(false);
      } catch (const std::exception& e) {
        trace(std::string("Error closing workbook: ") + e.what());
      }
      workbook_ = nullptr;
    }
    if (excel_app_) quit_excel();
    trace("COM uninitialized");
    delete_working_copy(file_to_delete);
    working_folder_.reset();
    trace("Excel cleanup completed");
  } catch (const std::exception& e) {
    trace(std::string("Error during cleanup: ") + e.what());
  }
}

}  // namespace parvello

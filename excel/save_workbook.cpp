// Saving the linked workbook: two save choosers, then the workbook written in
// the Open XML format and its PDF export, each by way of a temporary file in
// a private temporary folder ("excel_temp_{seconds}.xlsx",
// "excel_pdf_{seconds}.pdf").
//
// The page setup for the PDF (landscape, one page wide) is made after the
// workbook file is written, so the saved workbook keeps the sheet's own.
// Finished files replace what was at the chosen path in one step, so a
// failed export leaves an earlier file there as it was. The PDF's links are
// checked against the cells' links (and those the exporter cut short
// repaired) before it is put in place.
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "core/text.h"
#include "core/trace.h"
#include "excel/excel_linker.h"
#include "office/files/atomic_file.h"
#include "office/files/office_error.h"
#include "office/files/output_plan.h"
#include "office/files/private_folder.h"
#include "office/pdf/pdf_link_repair.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// "{private folder}/{prefix}{seconds}{extension}": the transient names, in a
// folder of our own that nobody else can put anything in.
std::string temporary_path(const office::PrivateFolder& folder, const std::string& prefix,
                           const std::string& extension) {
  return folder.file(prefix + std::to_string(std::time(nullptr)) + extension);
}

void create_parent_folder(const std::string& path) {
  const fs::path parent = fs::absolute(path).parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) throw std::runtime_error("Could not create folder " + parent.string() + ": " + ec.message());
}

// SaveAs's FileFormat for an Open XML workbook without macros, and the only
// extension Excel opens such a workbook under without complaint.
constexpr int kOpenXmlWorkbook = 51;
constexpr const char* kWorkbookExtension = ".xlsx";
// ExportAsFixedFormat's Type for PDF, and its standard quality.
constexpr int kPdfType = 0;
constexpr int kStandardQuality = 0;
// PageSetup.Orientation's landscape.
constexpr int kLandscape = 2;
// Margins in points (72 to the inch).
constexpr double kSideMarginPoints = 36;
constexpr double kTopBottomMarginPoints = 54;
office::PrivateFolder private_folder_for(const std::string& purpose) {
  Result<office::PrivateFolder> folder = office::PrivateFolder::create(purpose);
  if (!folder.ok()) throw std::runtime_error(folder.status().message());
  return std::move(folder).value();
}

void copy_into_place(const std::string& from, const std::string& to) {
  const Status copied = office::copy_file_atomically(from, to);
  if (!copied.ok()) throw std::runtime_error(copied.message());
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Landscape, all columns on the width of one page, the height free; margins
// of half an inch at the sides and three quarters at top and bottom.
void set_up_pdf_page(excel::PageSetup& setup) {
  setup.set_orientation(kLandscape);
  setup.set_fit_to_pages_wide(1);
  setup.set_fit_to_pages_tall(std::nullopt);
  setup.set_zoom(std::nullopt);
  setup.set_left_margin(kSideMarginPoints);
  setup.set_right_margin(kSideMarginPoints);
  setup.set_top_margin(kTopBottomMarginPoints);
  setup.set_bottom_margin(kTopBottomMarginPoints);
}

}  // namespace

ExcelAutoLinker::SaveDefaults ExcelAutoLinker::save_defaults_for(const std::string& chosen_path, LinkMode mode) {
  const fs::path chosen(chosen_path);
  const std::string suffix = mode == LinkMode::bates ? "_with_bates_links" : "_with_exhibit_links";
  const std::string stem = chosen.stem().string();
  // Whatever the chosen workbook was (.xls, .xlsm), the output is written
  // as an Open XML workbook without macros, which Excel opens only as .xlsx.
  return {chosen.parent_path().string(), stem + suffix + kWorkbookExtension, stem + suffix + ".pdf",
          kWorkbookExtension};
}

Status ExcelAutoLinker::check_workbook_name(const std::string& path) {
  if (to_lower_ascii(fs::path(path).extension().string()) == kWorkbookExtension) return Status();
  return Status::refused("The linked workbook must be named .xlsx: it is written as an Open XML workbook without "
                         "macros, which Excel refuses under another extension: " + path);
}

ExcelAutoLinker::SaveDefaults ExcelAutoLinker::save_defaults() const {
  return save_defaults_for(original_excel_path_.value_or(excel_file_path_.value_or("")), link_mode());
}

std::pair<bool, bool> ExcelAutoLinker::save_excel_with_links() {
  outcome_.document_output.reset();
  outcome_.pdf_output.reset();
  outcome_.pdf_status = Status();
  try {
    if (!workbook_ || !excel_file_path_) return {false, false};
    const SaveDefaults defaults = save_defaults();
    const std::optional<std::string> workbook_path = prompts_->save_file(
        "Save Excel File with Links", defaults.extension,
        {{"Excel files", "*.xlsx *.xls *.xlsm"}, {"All files", "*.*"}}, defaults.folder,
        defaults.workbook_name);
    if (!workbook_path) {
      trace("User cancelled Excel save");
      return {false, false};
    }
    // The PDF is proposed under the workbook output's own name.
    const std::optional<std::string> pdf_path = prompts_->save_file(
        "Save PDF Export", ".pdf", {{"PDF files", "*.pdf"}, {"All files", "*.*"}},
        fs::absolute(*workbook_path).parent_path().string(),
        fs::path(*workbook_path).stem().string() + ".pdf");
    if (!pdf_path) {
      trace("User cancelled PDF save");
      return {false, false};
    }
    office::OutputPlan plan{original_excel_path_.value_or(""), {}, {{"workbook", *workbook_path}, {"PDF", *pdf_path}}};
    for (const CitationRecord& record : outcome_.citations) {
      if (record.file) plan.linked_files.push_back(*record.file);
    }
    if (Status refused = office::check_output_plan(plan); !refused.ok()) {
      trace("Save refused: " + refused.message());
      outcome_.fail(refused);
      return {false, false};
    }
    const Status workbook_saved = save_workbook_to(*workbook_path);
    outcome_.fail(workbook_saved);
    if (busy_step_) busy_step_("Exporting PDF…");
    const Status pdf_saved = export_pdf_to(*pdf_path);
    return {workbook_saved.ok(), pdf_saved.ok()};
  } catch (const std::exception& e) {
    trace(std::string("Error in save_excel_with_links: ") + e.what());
    outcome_.fail(Status::failed(std::string("Could not save the workbook: ") + e.what()));
    return {false, false};
  }
}

Status ExcelAutoLinker::save_workbook_to(const std::string& path) {
  if (Status named = check_workbook_name(path); !named.ok()) return named.with_context("Could not save the workbook");
  // The working copy's folder goes at clean-up, with whatever is in it.
  if (working_folder_ && office::same_file(fs::absolute(path).parent_path().string(), working_folder_->path())) {
    return Status::refused("Could not save the workbook: the working copy's temporary folder is removed at clean-up; "
                           "choose another place: " + path);
  }
  try {
    if (!workbook_) throw std::runtime_error("No workbook is open");
    if (Status place = office::check_may_create(path); !place.ok()) throw std::runtime_error(path + ": " + place.message());
    office::throw_if_failed(retarget_links(path));
    const office::PrivateFolder folder = private_folder_for("excel-save");
    const std::string temporary = temporary_path(folder, "excel_temp_", ".xlsx");
    trace("Saving workbook to temporary file: " + temporary);
    workbook_->save_as(temporary, kOpenXmlWorkbook);
    if (!exists(temporary)) throw std::runtime_error("Temp file was not created");
    create_parent_folder(path);
    copy_into_place(temporary, path);
    if (!exists(path)) throw std::runtime_error("Final file was not created");
    saved_outputs_.push_back(fs::absolute(path).string());
    trace("✓ Excel file saved: " + path);
    outcome_.document_output = path;
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("Excel save failed: ") + e.what());
    return Status::io_error(std::string("Could not save the workbook: ") + e.what());
  }
}

Status ExcelAutoLinker::export_pdf_to(const std::string& path) {
  outcome_.pdf_status = Status();
  try {
    if (!workbook_) throw std::runtime_error("No workbook is open");
    if (Status place = office::check_may_create(path); !place.ok()) {
      outcome_.pdf_status = place;
      return place;
    }
    office::throw_if_failed(retarget_links(path));
    create_parent_folder(path);
    const office::PrivateFolder folder = private_folder_for("excel-pdf");
    const std::string temporary = temporary_path(folder, "excel_pdf_", ".pdf");
    try {
      set_up_pdf_page(workbook_->active_sheet()->page_setup());
      trace("✓ Page setup configured: Landscape, fit all columns to width");
    } catch (const std::exception& e) {
      trace(std::string("Warning: Could not configure page setup: ") + e.what());
      trace("PDF will use default settings");
    }
    workbook_->export_as_fixed_format(kPdfType, temporary, kStandardQuality, true, false, false);
    if (!exists(temporary)) throw std::runtime_error("Temp PDF was not created");
    // The links the exporter got wrong are repaired before the PDF goes
    // where the user chose.
    office::throw_if_failed(office::make_pdf_links_right(temporary, outcome_.link_targets()));
    copy_into_place(temporary, path);
    if (!exists(path)) throw std::runtime_error("Final PDF was not created");
    saved_outputs_.push_back(fs::absolute(path).string());
    trace("✓ PDF saved: " + path);
    outcome_.pdf_output = path;
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("PDF export failed: ") + e.what());
    outcome_.pdf_status = Status::io_error(std::string("Could not export the PDF: ") + e.what());
    return outcome_.pdf_status;
  }
}

}  // namespace parvello

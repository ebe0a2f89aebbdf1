// Saving the linked workbook: two save choosers, then the workbook written in
// the Open XML format and its PDF export, each by way of a temporary file in
// the system's temporary folder ("excel_temp_{seconds}.xlsx",
// "excel_pdf_{seconds}.pdf").
//
// The page setup for the PDF (landscape, one page wide) is made after the
// workbook file is written, so the saved workbook keeps the sheet's own.
// Finished files replace what was at the chosen path in one step, so a
// failed export leaves an earlier file there as it was. The PDF's links are
// checked against the cells' links (and those the exporter cut short
// repaired) before it is put in place.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "core/trace.h"
#include "excel/excel_linker.h"
#include "office/files/atomic_copy.h"
#include "office/pdf/pdf_link_repair.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// "{temporary folder}/{prefix}{seconds}{extension}".
std::string temporary_path(const std::string& prefix, const std::string& extension) {
  return (fs::temp_directory_path() / (prefix + std::to_string(std::time(nullptr)) + extension)).string();
}

// The temporary names repeat within a second, and other Parvello processes
// use the same folder; while one process holds this lock the names are its
// own. Without the lock (an unwritable folder) the save goes on unguarded.
class TemporaryNamesLock {
 public:
  TemporaryNamesLock() {
    const std::string path = (fs::temp_directory_path() / "parvello-excel-save.lock").string();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~TemporaryNamesLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  TemporaryNamesLock(const TemporaryNamesLock&) = delete;
  TemporaryNamesLock& operator=(const TemporaryNamesLock&) = delete;

 private:
  int fd_ = -1;
};

void create_parent_folder(const std::string& path) {
  const fs::path parent = fs::absolute(path).parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) throw std::runtime_error("Could not create folder " + parent.string() + ": " + ec.message());
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Repairs the links the exporter got wrong, before the PDF goes where the
// user chose; throws with the list of links that cannot be made right.
void make_pdf_links_right(const std::string& pdf, const std::vector<ExcelLinkRecord>& link_log) {
  std::vector<std::string> targets;
  for (const ExcelLinkRecord& record : link_log) {
    if (record.error.empty()) targets.push_back(record.link_target);
  }
  if (targets.empty()) return;
  auto repair = office::repair_pdf_links(pdf, targets);
  if (!repair.ok()) throw std::runtime_error(repair.status().message());
  for (const auto& [before, after] : repair->repaired) trace("  🔧 Link repaired: " + before + " -> " + after);
  for (const std::string& target : repair->missing) trace("  ⚠️ No link of the PDF goes to " + target);
}

}  // namespace

ExcelAutoLinker::SaveDefaults ExcelAutoLinker::save_defaults() const {
  const fs::path chosen(original_excel_path.value_or(excel_file_path.value_or("")));
  const std::string suffix = mode == "bates" ? "_with_bates_links" : "_with_exhibit_links";
  const std::string stem = chosen.stem().string();
  const std::string extension = chosen.extension().string();
  return {chosen.parent_path().string(), stem + suffix + extension, stem + suffix + ".pdf", extension};
}

std::pair<bool, bool> ExcelAutoLinker::save_excel_with_links() {
  try {
    if (!workbook || !excel_file_path) return {false, false};
    const SaveDefaults defaults = save_defaults();
    const std::optional<std::string> workbook_path = prompts_->save_file(
        "Save Excel File with Links", defaults.extension,
        {{"Excel files", "*.xlsx *.xls *.xlsm"}, {"All files", "*.*"}}, defaults.folder,
        defaults.workbook_name);
    if (!workbook_path) {
      trace("User cancelled Excel save");
      return {false, false};
    }
    const std::optional<std::string> pdf_path = prompts_->save_file(
        "Save PDF Export", ".pdf", {{"PDF files", "*.pdf"}, {"All files", "*.*"}},
        fs::absolute(*workbook_path).parent_path().string(), defaults.pdf_name);
    if (!pdf_path) {
      trace("User cancelled PDF save");
      return {false, false};
    }
    const bool workbook_saved = save_workbook_to(*workbook_path);
    const bool pdf_saved = export_pdf_to(*pdf_path);
    return {workbook_saved, pdf_saved};
  } catch (const std::exception& e) {
    trace(std::string("Error in save_excel_with_links: ") + e.what());
    return {false, false};
  }
}

bool ExcelAutoLinker::save_workbook_to(const std::string& path) {
  try {
    if (!workbook) throw std::runtime_error("No workbook is open");
    TemporaryNamesLock lock;
    const std::string temporary = temporary_path("excel_temp_", ".xlsx");
    trace("Saving workbook to temporary file: " + temporary);
    workbook->save_as(temporary, 51);
    if (!exists(temporary)) throw std::runtime_error("Temp file was not created");
    create_parent_folder(path);
    office::copy_file_atomic(temporary, path);
    if (!exists(path)) throw std::runtime_error("Final file was not created");
    saved_outputs_.push_back(fs::absolute(path).string());
    std::error_code ec;
    if (!fs::remove(temporary, ec) || ec) trace("Could not clean up temp file (not critical)");
    trace("✓ Excel file saved: " + path);
    return true;
  } catch (const std::exception& e) {
    trace(std::string("Excel save failed: ") + e.what());
    last_save_error = e.what();
    return false;
  }
}

bool ExcelAutoLinker::export_pdf_to(const std::string& path) {
  try {
    if (!workbook) throw std::runtime_error("No workbook is open");
    create_parent_folder(path);
    TemporaryNamesLock lock;
    const std::string temporary = temporary_path("excel_pdf_", ".pdf");
    try {
      excel::PageSetup& setup = workbook->active_sheet()->page_setup();
      setup.set_orientation(2);
      setup.set_fit_to_pages_wide(1);
      setup.set_fit_to_pages_tall(std::nullopt);
      setup.set_zoom(std::nullopt);
      setup.set_left_margin(36);
      setup.set_right_margin(36);
      setup.set_top_margin(54);
      setup.set_bottom_margin(54);
      trace("✓ Page setup configured: Landscape, fit all columns to width");
    } catch (const std::exception& e) {
      trace(std::string("Warning: Could not configure page setup: ") + e.what());
      trace("PDF will use default settings");
    }
    workbook->export_as_fixed_format(0, temporary, 0, true, false, false);
    if (!exists(temporary)) throw std::runtime_error("Temp PDF was not created");
    make_pdf_links_right(temporary, link_log);
    office::copy_file_atomic(temporary, path);
    if (!exists(path)) throw std::runtime_error("Final PDF was not created");
    saved_outputs_.push_back(fs::absolute(path).string());
    std::error_code ec;
    if (!fs::remove(temporary, ec) || ec) trace("Could not clean up temp PDF (not critical)");
    trace("✓ PDF saved: " + path);
    return true;
  } catch (const std::exception& e) {
    trace(std::string("PDF export failed: ") + e.what());
    last_save_error = e.what();
    return false;
  }
}

}  // namespace parvello

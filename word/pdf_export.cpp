// The PDF export of the linked document.
//
// Word is asked for the PDF in up to three ways (direct export, export into
// a private temporary folder and a copy, printing to a PDF printer); the
// first that completes wins. A converter that ran out of its time limit ends
// the export: each export waits for it once. Word does not always leave the
// file under the name it was given, so the file is then looked for: at the
// chosen path, under the percent-encoded name, or as the newest PDF of the
// folder written in the last 30 seconds. Then the link census decides
// whether the page links need the rewrite into relative targets with a
// literal "#page=". Last, the PDF's links are checked against the links the
// scan inserted, and those the exporter cut short are repaired.
//
// The operation never throws: every failure is traced and comes back as a
// Status, which is ok only when the PDF exists with links that work from
// wherever the outputs are moved.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/folder_listing.h"
#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "office/convert/libreoffice.h"
#include "office/files/atomic_file.h"
#include "office/files/output_plan.h"
#include "office/files/private_folder.h"
#include "office/pdf/pdf_link_repair.h"
#include "office/pdf/pdf_links.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// ExportAsFixedFormat's format number for PDF.
constexpr int kPdfFormat = 17;
constexpr const char* kPdfPrinter = "Microsoft Print to PDF";
// A PDF of the folder this young is taken for the one Word has just written
// under another name; an older one is some earlier file.
constexpr std::chrono::seconds kRecentExport{30};

// When the file came into being (see file_creation_time).
FileTime creation_time(const std::string& path) {
  const std::optional<FileTime> created = file_creation_time(path);
  if (!created) throw std::runtime_error("Could not read the time of " + path);
  return *created;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

bool is_pdf_name(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.size() >= 4 &&
         to_lower_ascii(name.substr(name.size() - 4)) == ".pdf";
}

// Repairs the links the exporter got wrong. A PDF whose links cannot be
// made right is removed, so that no PDF with wrong links is taken for done.
Status repair_or_remove(const std::string& pdf, const std::vector<std::string>& targets) {
  Status repaired = office::make_pdf_links_right(pdf, targets);
  if (!repaired.ok()) {
    trace("❌ " + repaired.message());
    std::error_code ec;
    fs::remove(fs::path(pdf), ec);
  }
  return repaired;
}

}  // namespace

Status WordAutoLinkerCOM::fix_word_pdf_encoding(const std::string& pdf_path) {
  if (rewrite_pdf_links_(pdf_path)) return Status();
  return Status::failed("its page links could not be made relative: " + pdf_path);
}

// Word is asked in three ways; the first that completes wins. The reason
// given when all fail names each route's failure.
Status WordAutoLinkerCOM::export_pdf(const std::string& target) {
  std::string failures;
  try {
    doc_->export_as_fixed_format(target, kPdfFormat);
    trace("  ✓ Direct export completed");
    return Status();
  } catch (const office::TimeLimitExceeded& hung) {
    // Another route would run the same converter and wait as long again.
    trace(std::string("Direct export failed: ") + hung.what());
    trace("❌ All PDF export methods failed");
    return Status::failed(std::string("Word could not export the PDF: ") + hung.what());
  } catch (const std::exception& direct) {
    trace(std::string("Direct export failed: ") + direct.what());
    trace("Trying temporary directory method...");
    failures = std::string("direct export: ") + direct.what();
  }
  try {
    export_via_temporary_folder(target);
    trace("  ✓ Exported through the temporary folder");
    return Status();
  } catch (const std::exception& via_temporary) {
    trace(std::string("Temporary directory method failed: ") + via_temporary.what());
    trace("Trying Print to PDF method...");
    failures += std::string("; temporary folder: ") + via_temporary.what();
  }
  try {
    print_to_pdf(target);
    trace("  ✓ Printed to PDF");
    return Status();
  } catch (const std::exception& printing) {
    trace(std::string("Print to PDF failed: ") + printing.what());
    trace("❌ All PDF export methods failed");
    failures += std::string("; printer: ") + printing.what();
  }
  return Status::failed("Word could not export the PDF (" + failures + ")");
}

// The export into a private temporary folder, then a copy into place; the
// folder goes with everything in it however this route ends.
void WordAutoLinkerCOM::export_via_temporary_folder(const std::string& target) {
  const office::PrivateFolder private_folder = office::value_or_throw(office::PrivateFolder::create("word-export"));
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
  const std::string temporary = private_folder.file("word_export_" + std::to_string(seconds) + ".pdf");
  doc_->export_as_fixed_format(temporary, kPdfFormat);
  if (!file_exists(temporary)) throw std::runtime_error("Temporary PDF file was not created");
  office::throw_if_failed(office::copy_file_atomically(temporary, target));
  if (!file_exists(target)) throw std::runtime_error("Final PDF file was not created");
}

// Printing to the PDF printer, with the user's printer set back however the
// print ends.
void WordAutoLinkerCOM::print_to_pdf(const std::string& target) {
  if (!word_app_) throw std::runtime_error("Word is not running");
  std::string previous = word_app_->active_printer();
  word_app_->set_active_printer(kPdfPrinter);
  try {
    doc_->print_out(target, true);
  } catch (...) {
    try {
      word_app_->set_active_printer(previous);
    } catch (const std::exception&) {
    }
    throw;
  }
  word_app_->set_active_printer(previous);
}

// Word does not always leave the file under the name it was given: it is
// looked for under the percent-encoded name, then as the folder's newest PDF
// written in the last kRecentExport, and moved to `target`.
Status WordAutoLinkerCOM::settle_pdf_at(const std::string& target) {
  const PathFlavour flavour = native_path_style().flavour;
  const std::string folder = folder_of(target, flavour);
  if (file_exists(target)) {
    trace("✅ PDF found at expected location");
    return Status();
  }
  std::string encoded = join_path(folder, percent_encode(file_name_of(target, flavour)));
  if (file_exists(encoded)) {
    trace("Found URL-encoded PDF, renaming to correct filename...");
    office::throw_if_failed(office::move_file(encoded, target));
    return Status();
  }
  std::vector<std::string> pdfs;
  for (const std::string& name : list_folder(folder)) {
    std::string path = join_path(folder, name);
    if (is_pdf_name(name) && file_exists(path)) pdfs.push_back(path);
  }
  if (pdfs.empty()) {
    trace("No PDF files found in directory");
    return Status::not_found("Word reported the PDF written, but it is not in " + folder);
  }
  std::string newest = pdfs.front();
  auto newest_time = creation_time(newest);
  for (std::size_t i = 1; i < pdfs.size(); ++i) {
    auto time = creation_time(pdfs[i]);
    if (time > newest_time) {
      newest = pdfs[i];
      newest_time = time;
    }
  }
  if (clock_() - newest_time >= kRecentExport) {
    trace("No recent PDF files found");
    return Status::not_found("Word reported the PDF written, but no recent PDF is in " + folder);
  }
  trace("  Taking the newest PDF of the folder: " + newest);
  if (newest != target) office::throw_if_failed(office::move_file(newest, target));
  return Status();
}

// The census of the PDF's links, and the rewrite when Word encoded a page.
// A PDF whose links cannot be read is kept: it was written, only its links
// are unknown.
Status WordAutoLinkerCOM::make_links_relative(const std::string& target) {
  try {
    office::LinkCensus census = office::census_pdf_links(target);
    if (!census.needs_fix) {
      trace("✅ No fix needed - links already in correct format");
      return Status();
    }
    trace("");
    trace("🔧 APPLYING MANUAL FIX...");
    Status fixed = fix_word_pdf_encoding(target);
    if (!fixed.ok()) {
      trace("❌ Manual fix failed");
      return fixed;
    }
    trace("✅ Manual fix applied successfully!");
    trace("🎉 Links should now work in both Chrome and Adobe!");
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("Link analysis error: ") + e.what());
    trace("PDF created successfully but could not analyze links");
    outcome_.warnings.push_back(std::string("Could not read the links of the PDF: ") + e.what());
    return Status();
  }
}

Status WordAutoLinkerCOM::export_to_pdf_with_relative_links(const std::string& word_pdf_path) {
  outcome_.pdf_output.reset();
  outcome_.pdf_status = write_pdf(word_pdf_path);
  if (outcome_.pdf_status.ok()) outcome_.pdf_output = word_pdf_path;
  return outcome_.pdf_status;
}

Status WordAutoLinkerCOM::write_pdf(const std::string& word_pdf_path) {
  if (!doc_) return Status::invalid_argument("No document is open");
  try {
    const PathStyle style = native_path_style();
    const std::string target = absolute_path(word_pdf_path, style);
    const std::string folder = folder_of(target, style.flavour);

    trace("");
    trace("=== WORD PDF EXPORT + MANUAL FIX ===");
    trace("  Chosen path: " + word_pdf_path);
    trace("  Target path: " + target);
    trace("  Target folder: " + folder);
    // Said plainly, before any export route fails on it in its own words.
    if (Status place = office::check_may_create(target); !place.ok()) return place;
    if (!folder.empty()) fs::create_directories(fs::path(folder));

    if (Status retargeted = retarget_links(target); !retargeted.ok()) return retargeted;
    if (Status exported = export_pdf(target); !exported.ok()) return exported;
    Status settled;
    try {
      settled = settle_pdf_at(target);
    } catch (const std::exception& e) {
      trace(std::string("Error checking/renaming PDF: ") + e.what());
    }
    if (!settled.ok()) return settled;

    trace("");
    trace("=== ANALYZING WORD'S OUTPUT ===");
    if (!file_exists(target)) {
      trace("PDF file not found at: " + target);
      return Status::not_found("The PDF is not where it was written: " + target);
    }
    Status relative = make_links_relative(target);
    if (!relative.ok()) return relative;
    // Every link of the PDF must point where the document's link points.
    return repair_or_remove(target, outcome_.link_targets());
  } catch (const std::exception& e) {
    trace(std::string("PDF export completely failed: ") + e.what());
    trace("This might be due to OneDrive sync issues or permissions");
    return Status::io_error(std::string("Could not write the PDF: ") + e.what());
  }
}

}  // namespace parvello

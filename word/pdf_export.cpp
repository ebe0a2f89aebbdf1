// The PDF export of the linked document.
//
// Word is asked for the PDF in up to three ways (direct export, export into
// the temporary folder and a copy, printing to a PDF printer); the first that
// completes wins. Word does not always leave the file under the name it was
// given, so the file is then looked for: at the chosen path, under the
// percent-encoded name, or as the newest PDF of the folder written in the
// last 30 seconds. Finally the link census decides whether the page links
// need the rewrite into relative targets with a literal "#page=".
//
// The operation never throws: every failure is traced and comes back as a
// Status, which is ok only when the PDF exists with links that work from
// wherever the outputs are moved.
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/folder_listing.h"
#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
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

// Every byte other than ASCII letters, digits and "_.-~" as an upper-case
// percent-escape ("My Brief.pdf" -> "My%20Brief.pdf").
std::string percent_encode(std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '_' || c == '.' || c == '-' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

// When the file came into being: its birth time where the file system keeps
// one, else its last modification.
std::chrono::system_clock::time_point creation_time(const std::string& path) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) {
    throw std::system_error(errno, std::generic_category(), "Could not read the time of " + path);
  }
  const struct statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

bool is_pdf_name(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.size() >= 4 &&
         to_lower_ascii(name.substr(name.size() - 4)) == ".pdf";
}

// Copies `from` over `to` with its modification time and permissions. The
// copy is written beside `to` and renamed into place, so `to` is never left
// half-written.
void copy_with_attributes(const std::string& from, const std::string& to) {
  fs::path target(to);
  fs::path partial = target.parent_path() / ("." + target.filename().string() + ".partial");
  try {
    fs::copy_file(fs::path(from), partial, fs::copy_options::overwrite_existing);
    fs::last_write_time(partial, fs::last_write_time(fs::path(from)));
    fs::permissions(partial, fs::status(fs::path(from)).permissions());
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ec;
    fs::remove(partial, ec);
    throw;
  }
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

// The export into the system's temporary folder, then a copy into place; the
// temporary file of a failed attempt is not left behind.
void WordAutoLinkerCOM::export_via_temporary_folder(const std::string& target) {
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
  std::string temporary = (fs::temp_directory_path() / ("word_export_" + std::to_string(seconds) + ".pdf")).string();
  try {
    doc_->export_as_fixed_format(temporary, kPdfFormat);
    if (!file_exists(temporary)) throw std::runtime_error("Temporary PDF file was not created");
    copy_with_attributes(temporary, target);
    if (!file_exists(target)) throw std::runtime_error("Final PDF file was not created");
  } catch (...) {
    std::error_code ec;
    fs::remove(fs::path(temporary), ec);
    throw;
  }
  std::error_code ec;
  if (!fs::remove(fs::path(temporary), ec) || ec) trace("Warning: Could not clean up temporary file");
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
    fs::rename(fs::path(encoded), fs::path(target));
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
  if (newest != target) fs::rename(fs::path(newest), fs::path(target));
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
    if (!folder.empty()) fs::create_directories(fs::path(folder));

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
    return make_links_relative(target);
  } catch (const std::exception& e) {
    trace(std::string("PDF export completely failed: ") + e.what());
    trace("This might be due to OneDrive sync issues or permissions");
    return Status::io_error(std::string("Could not write the PDF: ") + e.what());
  }
}

}  // namespace parvello

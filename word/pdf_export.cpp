// The PDF export of the linked document.
//
// Word is asked for the PDF in up to three ways (direct export, export into
// the temporary folder and a copy, printing to a PDF printer); the first that
// completes wins. Word does not always leave the file under the name it was
// given, so the file is then looked for: at the chosen path, under the
// percent-encoded name, or as the newest PDF of the folder written in the
// last 30 seconds. Then the link census decides whether the page links
// need the rewrite into relative targets with a literal "#page=". Finally
// the PDF's links are checked against the links the scan inserted, and
// those the exporter cut short are repaired.
//
// The operation never throws: every failure is traced and ends in a true
// (a PDF exists) or false (none could be produced).
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/folder_listing.h"
#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "office/pdf/pdf_link_repair.h"
#include "office/pdf/pdf_links.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

constexpr int kPdfFormat = 17;
constexpr const char* kPdfPrinter = "Microsoft Print to PDF";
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

// Repairs the links the exporter got wrong. A PDF whose links cannot be
// made right is removed, so that no PDF with wrong links is taken for done.
Status make_pdf_links_right(const std::string& pdf, const std::vector<std::string>& targets) {
  auto repair = office::repair_pdf_links(pdf, targets);
  if (!repair.ok()) {
    trace("❌ " + repair.status().message());
    std::error_code ec;
    fs::remove(fs::path(pdf), ec);
    return repair.status();
  }
  for (const auto& [before, after] : repair->repaired) trace("  🔧 Link repaired: " + before + " -> " + after);
  for (const std::string& target : repair->missing) trace("  ⚠️ No link of the PDF goes to " + target);
  return Status();
}

}  // namespace

bool WordAutoLinkerCOM::fix_word_pdf_encoding(const std::string& pdf_path) {
  return office::fix_word_pdf_encoding(pdf_path);
}

bool WordAutoLinkerCOM::export_to_pdf_with_relative_links(const std::string& word_pdf_path) {
  last_pdf_error.clear();
  if (!doc) return false;

  try {
    const PathStyle style = native_path_style();
    const std::string target = absolute_path(word_pdf_path, style);
    const std::string folder = folder_of(target, style.flavour);
    const std::string expected_name = file_name_of(target, style.flavour);

    trace("");
    trace("=== WORD PDF EXPORT + MANUAL FIX ===");
    trace("  Chosen path: " + word_pdf_path);
    trace("  Target path: " + target);
    trace("  Target folder: " + folder);

    if (!folder.empty()) fs::create_directories(fs::path(folder));

    // 4. Export, by the first route that completes.
    try {
      doc->export_as_fixed_format(target, kPdfFormat);
      trace("  ✓ Direct export completed");
    } catch (const std::exception& direct) {
      trace(std::string("Direct export failed: ") + direct.what());
      trace("Trying temporary directory method...");
      std::string temporary;
      try {
        long long seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                clock().time_since_epoch()).count();
        temporary = (fs::temp_directory_path() / ("word_export_" + std::to_string(seconds) + ".pdf")).string();
        doc->export_as_fixed_format(temporary, kPdfFormat);
        if (!file_exists(temporary)) throw std::runtime_error("Temporary PDF file was not created");
        copy_with_attributes(temporary, target);
        if (!file_exists(target)) throw std::runtime_error("Final PDF file was not created");
        std::error_code ec;
        if (!fs::remove(fs::path(temporary), ec) || ec) {
          trace("Warning: Could not clean up temporary file");
        }
        trace("  ✓ Exported through the temporary folder");
      } catch (const std::exception& via_temporary) {
        // The temporary file of a failed route is not left behind.
        std::error_code ec;
        if (!temporary.empty()) fs::remove(fs::path(temporary), ec);
        trace(std::string("Temporary directory method failed: ") + via_temporary.what());
        trace("Trying Print to PDF method...");
        try {
          if (!word_app) throw std::runtime_error("Word is not running");
          std::string previous = word_app->active_printer();
          word_app->set_active_printer(kPdfPrinter);
          try {
            doc->print_out(target, true);
          } catch (...) {
            try {
              word_app->set_active_printer(previous);
            } catch (const std::exception&) {
            }
            throw;
          }
          word_app->set_active_printer(previous);
          trace("  ✓ Printed to PDF");
        } catch (const std::exception& printing) {
          trace(std::string("Print to PDF failed: ") + printing.what());
          trace("❌ All PDF export methods failed");
          return false;
        }
      }
    }

    // 5. Find the file Word wrote.
    try {
      if (file_exists(target)) {
        trace("✅ PDF found at expected location");
      } else {
        std::string encoded = join_path(folder, percent_encode(expected_name));
        if (file_exists(encoded)) {
          trace("Found URL-encoded PDF, renaming to correct filename...");
          fs::rename(fs::path(encoded), fs::path(target));
        } else {
          std::vector<std::string> pdfs;
          for (const std::string& name : list_folder(folder)) {
            std::string path = join_path(folder, name);
            if (is_pdf_name(name) && file_exists(path)) pdfs.push_back(path);
          }
          if (pdfs.empty()) {
            trace("No PDF files found in directory");
            return false;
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
          if (clock() - newest_time >= kRecentExport) {
            trace("No recent PDF files found");
            return false;
          }
          trace("  Taking the newest PDF of the folder: " + newest);
          if (newest != target) fs::rename(fs::path(newest), fs::path(target));
        }
      }
    } catch (const std::exception& e) {
      trace(std::string("Error checking/renaming PDF: ") + e.what());
    }

    // 6. Census of the links, and the rewrite when Word encoded a page.
    trace("");
    trace("=== ANALYZING WORD'S OUTPUT ===");
    if (!file_exists(target)) {
      trace("PDF file not found at: " + target);
      return false;
    }
    try {
      office::LinkCensus census = office::census_pdf_links(target);
      if (census.needs_fix) {
        trace("");
        trace("🔧 APPLYING MANUAL FIX...");
        if (fix_word_pdf_encoding(target)) {
          trace("✅ Manual fix applied successfully!");
          trace("🎉 Links should now work in both Chrome and Adobe!");
        } else {
          trace("❌ Manual fix failed");
        }
      } else {
        trace("✅ No fix needed - links already in correct format");
      }
    } catch (const std::exception& e) {
      trace(std::string("Link analysis error: ") + e.what());
      trace("PDF created successfully but could not analyze links");
    }

    // 7. Every link of the PDF must point where the document's link points.
    if (!inserted_link_targets.empty()) {
      Status links = make_pdf_links_right(target, inserted_link_targets);
      if (!links.ok()) {
        last_pdf_error = links.message();
        return false;
      }
    }
    return true;
  } catch (const std::exception& e) {
    trace(std::string("PDF export completely failed: ") + e.what());
    trace("This might be due to OneDrive sync issues or permissions");
    return false;
  }
}

}  // namespace parvello

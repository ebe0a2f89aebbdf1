// The PDF export of the linked document.
//
// Word is asked for the PDF in up to three ways (direct export, export into
// a private temporary folder and a copy, printing to a PDF printer); the
// first that completes wins. A converter that ran out of its time limit ends
// the export: each export waits for it once. Word does not always leave the
// file under the name it was given, so the file is then looked for: at the
// chosen path, under the percent-encoded name, or as the newest PDF of the
// folder written in the last 30 seconds. Finally the link census decides whether the page links
// need the rewrite into relative targets with a literal "#page=".
//
// The operation never throws: every failure is traced and ends in a true
// (a PDF exists) or false (none could be produced).
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/folder_listing.h"
#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "office/convert/libreoffice.h"
#include "office/files/atomic_file.h"
#include "office/files/private_folder.h"
#include "office/pdf/pdf_links.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

constexpr int kPdfFormat = 17;
constexpr const char* kPdfPrinter = "Microsoft Print to PDF";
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

}  // namespace

bool WordAutoLinkerCOM::fix_word_pdf_encoding(const std::string& pdf_path) {
  return office::fix_word_pdf_encoding(pdf_path);
}

bool WordAutoLinkerCOM::export_to_pdf_with_relative_links(const std::string& word_pdf_path) {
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
    } catch (const office::TimeLimitExceeded& hung) {
      // Another route would run the same converter and wait as long again.
      trace(std::string("Direct export failed: ") + hung.what());
      trace("❌ All PDF export methods failed");
      return false;
    } catch (const std::exception& direct) {
      trace(std::string("Direct export failed: ") + direct.what());
      trace("Trying temporary directory method...");
      try {
        // The temporary export lies in a folder of our own, which goes with
        // everything in it however this route ends.
        const office::PrivateFolder private_folder =
            office::value_or_throw(office::PrivateFolder::create("word-export"));
        long long seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                clock().time_since_epoch()).count();
        const std::string temporary = private_folder.file("word_export_" + std::to_string(seconds) + ".pdf");
        doc->export_as_fixed_format(temporary, kPdfFormat);
        if (!file_exists(temporary)) throw std::runtime_error("Temporary PDF file was not created");
        office::throw_if_failed(office::copy_file_atomically(temporary, target));
        if (!file_exists(target)) throw std::runtime_error("Final PDF file was not created");
        trace("  ✓ Exported through the temporary folder");
      } catch (const std::exception& via_temporary) {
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
          office::throw_if_failed(office::move_file(encoded, target));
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
          if (newest != target) office::throw_if_failed(office::move_file(newest, target));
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
    return true;
  } catch (const std::exception& e) {
    trace(std::string("PDF export completely failed: ") + e.what());
    trace("This might be due to OneDrive sync issues or permissions");
    return false;
  }
}

}  // namespace parvello

/*
 * Asks the user where a run's results go: first the linked document and its PDF export, later the
 * filing PDF if one is wanted. Each question passes through ask, which hides the progress display
 * while the chooser is open. A cancelled chooser comes back as a cancelled Status, so the caller
 * can tell it from a path or a refusal.
 */
#include "ui/save_choosers.h"

#include <filesystem>

#include "core/trace.h"
#include "office/files/output_plan.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

const std::vector<FileFilter> kPdfFilters = {{"PDF files", "*.pdf"}, {"All files", "*.*"}};

// Made absolute first, since a bare name such as "brief.docx" has no parent folder; it gives the
// current directory.
std::string folder_of(const std::string& path) { return fs::absolute(path).parent_path().string(); }

// Missing and empty entries are skipped, so an output the run did not produce never counts as a
// match.
bool is_one_of(const std::string& path, std::initializer_list<std::optional<std::string>> files) {
  for (const std::optional<std::string>& file : files) {
    if (file && !file->empty() && office::same_file(path, *file)) return true;
  }
  return false;
}

}  // namespace

SaveChoosers::SaveChoosers(UserPrompts& prompts, ProgressDisplay& progress, const LinkableDocument& document,
                           LinkMode mode, bool filing_wanted)
    : prompts_(prompts),
      progress_(progress),
      kind_(document.kind()),
      chosen_path_(document.chosen_path()),
      mode_(mode),
      filing_wanted_(filing_wanted) {}

// The chooser, with the progress display out of its way however it ends.
std::optional<std::string> SaveChoosers::ask(const std::string& title, const std::string& extension,
                                             const std::vector<FileFilter>& filters, const std::string& folder,
                                             const std::string& name) {
  progress_.hide_temporarily();
  std::optional<std::string> path;
  try {
    path = prompts_.save_file(title, extension, filters, folder, name);
  } catch (...) {
    progress_.show_again();
    throw;
  }
  progress_.show_again();
  return path;
}

Result<OutputPaths> SaveChoosers::choose(const RunOutcome&) {
  trace("");
  trace("=== SAVING DOCUMENTS ===");
  const bool word = kind_ == LinkerKind::word;
  OutputPaths paths;
  paths.document_role = word ? "Word document" : "workbook";
  // Each chooser asked about replacing a file that exists.
  paths.replace = Replace::yes;
  const std::optional<std::string> document =
      word ? ask("Save Word Document with Links", ".docx", {{"Word documents", "*.docx *.doc"}, {"All files", "*.*"}},
                 folder_of(chosen_path_), default_document_name(kind_, mode_, chosen_path_))
           : ask("Save Excel File with Links", ".xlsx", {{"Excel files", "*.xlsx *.xls *.xlsm"}, {"All files", "*.*"}},
                 folder_of(chosen_path_), default_document_name(kind_, mode_, chosen_path_));
  std::optional<std::string> pdf;
  // Proposed beside the document just chosen, not beside the source, and asked only if there is
  // one. Cancelling either chooser cancels both paths.
  if (document) pdf = ask("Save PDF Export", ".pdf", kPdfFilters, folder_of(*document), default_pdf_name(*document));
  progress_.update(100, "Saving files...");
  if (!document || !pdf) {
    trace("  Save cancelled");
    return Status::cancelled();
  }
  paths.document = *document;
  paths.pdf = *pdf;
  return paths;
}

// Success with an empty optional means that no filing PDF is wanted, which differs from cancelled.
// The chooser's own question about replacing a file does not cover the run's source and outputs,
// so a path that matches one of them is refused here.
Result<std::optional<std::string>> SaveChoosers::choose_filing(const RunOutcome& written) {
  if (!filing_wanted_) return std::optional<std::string>();
  const std::optional<std::string> path =
      ask("Save Filing PDF", ".pdf", kPdfFilters, folder_of(written.pdf_output.value_or(chosen_path_)),
          filing_pdf_name(chosen_path_));
  if (!path) return Status::cancelled();
  if (is_one_of(*path, {chosen_path_, written.document_output, written.pdf_output})) {
    return Status::refused("it would replace a file of this run: " + *path);
  }
  return path;
}

// "brief.docx" gives "brief - Filing.pdf", and an empty path gives "Document - Filing.pdf".
std::string filing_pdf_name(const std::string& document) {
  const std::string stem = fs::path(document).stem().string();
  return (stem.empty() ? std::string("Document") : stem) + " - Filing.pdf";
}

}  // namespace parvello

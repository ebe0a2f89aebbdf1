/*
 * Carries a linking run from settings to written outputs. The styles are built, the exhibit folder
 * is listed and the document scanned before any path is asked for; the paths are then checked, and
 * locked when replacing, before the first write. One outcome is passed through all stages: a
 * failure up to the document's save is recorded with fail() and ends the run, while a PDF or
 * filing failure is kept apart so that the saved document still counts. The filing step relies on
 * the PDF step having set the PDF's path.
 */
#include "link/run.h"

#include <filesystem>

#include "core/page_counts.h"
#include "core/trace.h"
#include "link/link_folder.h"
#include "link/pdf_output.h"
#include "link/scan.h"
#include "link/style_registry.h"
#include "office/files/output_plan.h"
#include "filing/filing_request.h"
#include "office/pdf/pdf_link_list.h"

namespace parvello {

namespace {

// The exhibit folder is listed once before the scan: a folder that cannot
// be read stops the run, which would otherwise find no file for any
// citation.
Status census_exhibit_folder(const LinkSettings& settings, Env& env) {
  const std::string& folder = settings.exhibit_folder();
  Result<FolderListing> listing = env.list_folder(folder);
  // Only whether the listing succeeds decides the result; an empty folder passes, and its entry
  // count goes to the trace.
  if (!listing.ok()) {
    trace("Error reading folder: " + listing.status().message());
    return Status::io_error("Could not read the exhibit folder: " + listing.status().message());
  }
  trace("  Folder: " + folder + " (" + std::to_string((*listing)->size()) + " entries)");
  return Status();
}

Status save_document(const RunRequest& request, LinkFolder& links, const OutputPaths& paths, RunOutcome& outcome) {
  const bool word = request.document.kind() == LinkerKind::word;
  request.progress.update(100, word ? "Saving Word document..." : "Saving workbook...");
  // Said plainly, before the write fails on it in its own words.
  if (Status place = office::check_may_create(paths.document); !place.ok()) {
    return Status::io_error("Could not write " + paths.document + ": " + place.message());
  }
  // "a/./b/../c" is "a/c": no folder the path only passes through is made.
  const std::filesystem::path target = std::filesystem::absolute(paths.document).lexically_normal();
  // Each step runs only if the one before succeeded. The folder must exist before the save, and
  // the links must be rewritten for it first, because save_as writes the document with the links
  // it holds at that moment.
  Status saved = request.env.create_folders(target.parent_path().string());
  if (saved.ok()) saved = links.follow(target.string(), outcome);
  if (saved.ok()) saved = request.document.save_as(target.string(), paths.replace);
  if (!saved.ok()) return saved;
  // Set only after the save has succeeded, so a path here means the document was written.
  outcome.document_output = paths.document;
  trace(std::string("  ✓ ") + (word ? "Word document" : "Workbook") + " saved: " + paths.document);
  return Status();
}

// The filing PDF, once the document's PDF is written: its path from the
// paths or the chooser, checked like the other outputs.
std::optional<Result<filing::FilingResult>> build_filing(const RunRequest& request, const OutputPaths& paths,
                                                         const RunOutcome& outcome) {
  // An empty return means no filing PDF was asked for; a failed Result means one was asked for and
  // could not be made. Without the document's PDF, a filing path named in advance is therefore a
  // failure, and otherwise the chooser is not asked at all.
  if (!outcome.pdf_output) {
    if (!paths.filing) return std::nullopt;
    return Result<filing::FilingResult>(Status::failed("the document's PDF was not written"));
  }
  std::optional<std::string> path = paths.filing;
  if (!path) {
    Result<std::optional<std::string>> chosen = request.outputs.choose_filing(outcome);
    if (!chosen.ok()) return Result<filing::FilingResult>(chosen.status());
    // The chooser may decline, which leaves the run without a filing result and is not an error.
    if (!*chosen) return std::nullopt;
    path = **chosen;
    // A path chosen this late was not part of the check in write_outputs, so the check is repeated
    // on a copy of the paths that includes it. A path named in advance has already passed.
    OutputPaths with_filing = paths;
    with_filing.filing = path;
    const Status checked = check_outputs(request.document.chosen_path(), with_filing, linked_files(outcome));
    if (!checked.ok()) return Result<filing::FilingResult>(checked);
  }
  const std::filesystem::path target = std::filesystem::absolute(*path).lexically_normal();
  if (Status made = request.env.create_folders(target.parent_path().string()); !made.ok()) {
    return Result<filing::FilingResult>(made);
  }
  request.progress.busy("Building the filing PDF…");
  filing::FilingRequest filing =
      filing::filing_request_for_run(outcome, request.document.chosen_path(), request.settings.bates_prefix(), *path);
  // These choices come from the caller's options; the outcome, chosen document, Bates prefix and
  // output path were passed in above. The replace rule is the one used for the other outputs.
  filing.order = request.filing.order;
  filing.slip_sheets = request.filing.slip_sheets;
  filing.court = request.filing.court;
  filing.ocr = request.filing.ocr;
  filing.pdfa = request.filing.pdfa;
  filing.replace = paths.replace;
  return request.build_filing(request.env, filing);
}

// Steps 3 to 6; the outcome says what became of each.
void write_outputs(const RunRequest& request, RunResult& result) {
  RunOutcome& outcome = result.outcome;
  Result<OutputPaths> chosen = request.outputs.choose(outcome);
  if (!chosen.ok()) {
    trace("  Save cancelled or refused: " + chosen.status().message());
    outcome.fail(chosen.status());
    return;
  }
  // The paths are moved into the result first and the reference is bound to that stored copy, so
  // the caller can see them even when a later step fails.
  const OutputPaths& paths = *(result.paths = std::move(chosen).value());
  if (Status checked = check_outputs(request.document.chosen_path(), paths, linked_files(outcome)); !checked.ok()) {
    outcome.fail(checked);
    return;
  }
  // Declared outside the if so that the lock is held until this function returns, through the
  // save, the PDF and the filing PDF. It stays null when files may not be replaced.
  std::unique_ptr<OutputLock> lock;
  if (paths.replace == Replace::yes) {
    Result<std::unique_ptr<OutputLock>> locked = request.env.lock_outputs(paths.all());
    if (!locked.ok()) {
      outcome.fail(locked.status());
      return;
    }
    lock = std::move(locked).value();
  }

  // The save and the PDF export must share this one object: it remembers where the save left the
  // links, and the export rebases them from there.
  LinkFolder links(request.document);
  if (Status saved = save_document(request, links, paths, outcome); !saved.ok()) {
    outcome.fail(saved);
    return;
  }
  if (paths.pdf) {
    request.progress.busy("Exporting PDF…");
    // A PDF failure goes into its own status and does not stop the function. The PDF's path stays
    // unset, which is how build_filing learns that there is nothing to build on.
    outcome.pdf_status = write_linked_pdf(request.document, links, *paths.pdf, paths.replace, request.env, outcome);
    if (outcome.pdf_status.ok()) outcome.pdf_output = paths.pdf;
  }
  result.filing = build_filing(request, paths, outcome);
}

}  // namespace

RunResult run_linking(const RunRequest& request) {
  RunResult result;
  RunOutcome& outcome = result.outcome;
  outcome.mode = request.settings.mode();

  PageCounts page_counts;
  // The page counter is set before the styles are built, since they receive this object through
  // the context.
  page_counts.set_counter(office::pdf_page_count);
  const StyleContext context{request.settings, request.document.kind(), request.env, page_counts};
  Result<std::vector<std::unique_ptr<CitationStyle>>> styles = styles_in_force(context);
  if (!styles.ok()) {
    outcome.fail(styles.status());
    return result;
  }
  if (Status census = census_exhibit_folder(request.settings, request.env); !census.ok()) {
    outcome.fail(census);
    return result;
  }
  Result<int> links = scan_document(request.document, *styles, request.settings, request.progress, outcome);
  // Page count warnings are copied before the scan's result is looked at, so a failed scan still
  // reports them.
  for (const std::string& warning : page_counts.warnings()) outcome.warnings.push_back(warning);
  if (!links.ok()) {
    outcome.fail(links.status());
    return result;
  }
  write_outputs(request, result);
  return result;
}

}  // namespace parvello

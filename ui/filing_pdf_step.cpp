#include "ui/filing_pdf_step.h"

#include <filesystem>
#include <optional>

#include "filing/filing_request.h"
#include "office/prompts/user_prompts.h"
#include "ui/parvello_app.h"
#include "word/progress_reporter.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// The busy phase the progress display shows while a PDF is written.
const char* const kExportingPdf = "Exporting PDF…";

}  // namespace

std::string filing_pdf_name(const std::string& document) {
  const std::string stem = fs::path(document).stem().string();
  return (stem.empty() ? std::string("Document") : stem) + " - Filing.pdf";
}

QString filing_pdf_line(const Result<filing::FilingResult>& built) {
  if (!built.ok()) return QStringLiteral("• Filing PDF not saved: %1").arg(QString::fromStdString(built.status().message()));
  const QString counts = QStringLiteral("%1 pages, %2 exhibits").arg(built->page_count).arg(built->exhibits.size());
  if (built->complete()) return QStringLiteral("• Filing PDF saved (%1)").arg(counts);
  const std::size_t problems = built->problems.size();
  return QStringLiteral("• Filing PDF saved (%1, incomplete: %2 %3)")
      .arg(counts)
      .arg(problems)
      .arg(problems == 1 ? QStringLiteral("problem") : QStringLiteral("problems"));
}

QString save_filing_pdf(UserPrompts& prompts, word::ProgressReporter& progress, const LastRun& run, bool pdf_saved,
                        const FilingPdfBuilder& builder) {
  if (!pdf_saved) return QStringLiteral("• Filing PDF not saved (the document's PDF was not saved)");

  const std::string beside = run.outcome.pdf_output.value_or(run.document);
  progress.hide_temporarily();
  const std::optional<std::string> path =
      prompts.save_file("Save Filing PDF", ".pdf", {{"PDF files", "*.pdf"}, {"All files", "*.*"}},
                        fs::path(beside).parent_path().string(), filing_pdf_name(run.document));
  progress.show_again();
  if (!path) return QStringLiteral("• Filing PDF not saved (cancelled)");
  if (is_file_of_run(run, *path)) {
    return filing_pdf_line(Status::refused("it would replace a file of this run: " + *path));
  }
  progress.show_busy(kExportingPdf);
  return filing_pdf_line(
      builder(filing::filing_request_for_run(run.outcome, run.document, run.bates_prefix, *path)));
}

QString ParvelloApp::save_filing_pdf(word::ProgressReporter& progress, bool pdf_saved) {
  if (!filing_pdf_var.get() || !last_run_) return QString();
  return parvello::save_filing_pdf(prompts_, progress, *last_run_, pdf_saved, filing_pdf_builder_);
}

}  // namespace parvello

// The Excel run: the window's settings checked, the run (link/run.h) under
// the indeterminate progress bar of Step 3 with the save choosers, and the
// summary.
#include <QCoreApplication>
#include <QStringList>

#include "core/trace.h"
#include "office/xlsx/xlsx_cells.h"
#include "ui/background_run.h"
#include "ui/banner.h"
#include "ui/parvello_app.h"
#include "ui/plurals.h"
#include "ui/save_choosers.h"
#include "ui/striped_progress_bar.h"
#include "ui/user_prompts.h"

namespace parvello {

namespace {

// The Step 3 bar and status line as the run's progress display. The Excel
// run has no progress window, so there is nothing to hide around the
// choosers; steps that cannot be measured (the PDF export, the filing PDF)
// set the bar sliding.
class StepThreeProgress : public ProgressDisplay {
 public:
  // Holds references only, so the bar and the status variable must outlive this object.
  StepThreeProgress(StripedProgressBar& bar, StringVar& status) : bar_(bar), status_(status) {}
  // Clears the bar on every way out of the scope, an exception included. process_excel_document
  // starts the bar itself and relies on this to stop it.
  ~StepThreeProgress() override {
    bar_.stop();
    bar_.hide();
  }

  // The number is ignored, since the bar slides and shows no measured progress.
  void update(int, const std::string& text) override { status_.set(QString::fromStdString(text)); }
  void busy(const std::string& text) override {
    bar_.show();
    bar_.start();
    status_.set(QString::fromStdString(text));
    // Handles pending events, so the bar and the new text can be painted before the step begins.
    QCoreApplication::processEvents();
  }
  void hide_temporarily() override {}
  void show_again() override {}

 private:
  StripedProgressBar& bar_;
  StringVar& status_;
};

// The workbook of the next run: the one opened when it was chosen, or a
// fresh working copy of the chosen file, with the chosen column.
Result<std::unique_ptr<XlsxLinkable>> workbook_for_run(ExcelChoice& choice, LinkMode mode, Env& env) {
  // Moving the workbook out leaves choice.workbook null, so the next run opens the file afresh. A
  // workbook opened in another mode is not used either. The caller must have checked that path and
  // column are set.
  Result<std::unique_ptr<XlsxLinkable>> workbook =
      choice.workbook && choice.opened_in == mode ? std::move(choice.workbook) : XlsxLinkable::open(env, *choice.path, mode);
  if (!workbook.ok()) return workbook;
  // On failure the workbook is released with this function's local result, and the caller gets
  // only the status.
  if (Status chosen = (*workbook)->choose_column(*choice.column); !chosen.ok()) return chosen;
  return workbook;
}

// Only the first letter is raised: "exhibit" gives "Excel Exhibit mode".
QString excel_mode_text(const QString& submode) {
  return QStringLiteral("Excel %1 mode").arg(submode.left(1).toUpper() + submode.mid(1).toLower());
}

}  // namespace

// A cancelled save gets the bare message; with other codes the status's own message is added as
// the reason.
void ParvelloApp::show_excel_save_failure(const Status& status) {
  status_text.set(QStringLiteral("Excel processing failed"));
  if (status.code() == Status::Code::cancelled) {
    prompts_.show_message(MessageKind::error, "Error", "Failed to save Excel file");
  } else {
    prompts_.show_message(MessageKind::error, "Error", "Failed to save Excel file: " + status.message());
  }
}

// Called only for a run that ended well, after process_excel_document has checked that a column is
// set, which the column letter below relies on. A missing PDF does not make the run a failure
// here; it only changes one line of the summary.
void ParvelloApp::show_excel_summary(const RunResult& result, const QString& submode) {
  const int count = result.outcome.links();
  status_text.set(QStringLiteral("Success! %1 added to Excel file.").arg(links_added(count)));
  const QString letter = QString::fromStdString(office::column_letters(static_cast<std::uint32_t>(*excel_choice.column)));
  QStringList summary{
      QStringLiteral("Excel file processed successfully!"),
      QString(),
      QStringLiteral("• %1 added").arg(counted(count, "relative hyperlink", "relative hyperlinks")),
      QStringLiteral("• Mode: %1").arg(excel_mode_text(submode)),
      QStringLiteral("• Column: %1").arg(letter),
      QStringLiteral("• Excel file saved with working links"),
      result.outcome.pdf_output ? QStringLiteral("• PDF export completed")
                                : QStringLiteral("• PDF export failed (Excel file still has links)"),
  };
  // An empty line means there is nothing to say about a filing PDF, and the summary then leaves it
  // out.
  if (const QString line = filing_line(result); !line.isEmpty()) summary << line;
  summary << QStringLiteral("• Links work when files are moved together");
  show_run_summary(summary, result);
}

// Goes from checks to opening the workbook, the run and the report. Each check returns before
// forget_run, so a start that is refused never reaches it.
void ParvelloApp::process_excel_document() {
  if (!excel_choice.path || !excel_choice.folder) {
    prompts_.show_message(MessageKind::error, "Error", "Please select an Excel file and files folder first");
    return;
  }
  if (!excel_choice.column) {
    prompts_.show_message(MessageKind::error, "Error", "Please select a column to process");
    return;
  }
  // Read once, so the settings and the summary name the same sub-mode even if the switch changes
  // during the run.
  const QString submode = excel_submode_var.get();
  const std::optional<LinkSettings> settings = checked_run_settings(submode, *excel_choice.folder);
  if (!settings) return;
  // Takes the opened workbook out of excel_choice. If the filing options then fail, that copy is
  // released and the next try opens the file again.
  Result<std::unique_ptr<XlsxLinkable>> workbook = workbook_for_run(excel_choice, settings->mode(), env_);
  if (!workbook.ok()) {
    prompts_.show_message(MessageKind::error, "Error", "Excel processing failed: " + workbook.status().message());
    return;
  }

  Result<FilingOptions> filing = filing_options();
  if (!filing.ok()) {
    prompts_.show_message(MessageKind::error, "Error", filing.status().message());
    return;
  }

  forget_run();
  progress->show();
  progress->start();
  status_text.set(QStringLiteral("Processing Excel file in %1...").arg(excel_mode_text(excel_submode_var.get())));
  // Lets the bar and the status text appear before the run starts.
  QCoreApplication::processEvents();

  // Declared outside the block because the result is read after the display and the choosers are
  // gone.
  RunResult result;
  {
    // Made before the choosers, which are given a reference to it, and so destroyed after them.
    // The end of the block hides the bar before any of the messages below opens.
    StepThreeProgress step_three(*progress, status_text);
    SaveChoosers choosers(prompts_, step_three, **workbook, settings->mode(), filing_pdf_var.get());
    try {
      result = run_in_background(root.get(), {*settings, **workbook, choosers, env_, step_three, *filing,
                                              filing_pdf_builder_});
    } catch (const std::exception& e) {
      // An exception becomes a failed outcome, so the code below reports it like a failure the run
      // returned itself.
      result.outcome.fail(Status::failed(e.what()));
    }
  }
  // A failure without paths ends here and is not kept. A cancelled run passes on, with or without
  // paths, and is reported below as a failed save.
  if (!result.paths && result.outcome.status.code() != Status::Code::cancelled) {
    status_text.set(QStringLiteral("Error: %1").arg(QString::fromStdString(result.outcome.status.message())));
    prompts_.show_message(MessageKind::error, "Error", "Excel processing failed: " + result.outcome.status.message());
    return;
  }
  // Comes before the test of the outcome, so a run whose save failed or was cancelled is kept too.
  keep_run({result.outcome, *excel_choice.path, settings->bates_prefix(), *settings});
  if (!result.outcome.ok()) {
    show_excel_save_failure(result.outcome.status);
    return;
  }
  show_excel_summary(result, submode);
  print_job_complete_banner();
  trace("Excel processing complete. " + std::to_string(result.outcome.links()) + " links created.");
  trace("");
}

}  // namespace parvello

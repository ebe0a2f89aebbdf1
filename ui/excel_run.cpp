// The Excel run: validation of the window's settings, configuration of the
// Excel linker, the column scan under the indeterminate progress bar of
// Step 3, the save, the summary, and the clean-up of the Excel linker after
// a successful save.
#include <QCoreApplication>
#include <QStringList>

#include "core/trace.h"
#include "excel/excel_linker.h"
#include "ui/user_prompts.h"
#include "ui/banner.h"
#include "ui/parvello_app.h"
#include "ui/striped_progress_bar.h"
#include "word/progress_reporter.h"

namespace parvello {

namespace {

// The Step 3 bar and status line as the progress display of the save's busy
// steps (the PDF export, the filing PDF). The Excel run has no progress
// window, so there is nothing to hide around the choosers.
class StepThreeProgress : public word::ProgressReporter {
 public:
  StepThreeProgress(StripedProgressBar& bar, StringVar& status) : bar_(bar), status_(status) {}

  void update_progress(int, const std::string& text) override { status_.set(QString::fromStdString(text)); }
  void hide_temporarily() override {}
  void show_again() override {}
  void show_busy(const std::string& text) override {
    bar_.show();
    bar_.start();
    status_.set(QString::fromStdString(text));
    QCoreApplication::processEvents();
  }
  void end_busy() {
    bar_.stop();
    bar_.hide();
  }

 private:
  StripedProgressBar& bar_;
  StringVar& status_;
};

}  // namespace

void ParvelloApp::show_excel_summary(const ExcelAutoLinker& linker, bool pdf_saved, bool bates,
                                     const QString& filing_line) {
  const int count = linker.outcome().links();
  const QString submode = excel_submode_var.get();
  const QString mode_text =
      QStringLiteral("Excel %1 mode").arg(submode.left(1).toUpper() + submode.mid(1).toLower());
  const QString kind = bates ? QStringLiteral("Bates links") : QStringLiteral("exhibit links");
  status_text.set(QStringLiteral("Success! %1 %2 added to Excel file.").arg(count).arg(kind));
  QStringList summary{
      QStringLiteral("Excel file processed successfully!"),
      QString(),
      QStringLiteral("• %1 relative hyperlinks added").arg(count),
      QStringLiteral("• Mode: %1").arg(mode_text),
      QStringLiteral("• Column: %1").arg(QString::fromStdString(linker.selected_column_letter().value_or(""))),
      QStringLiteral("• Excel file saved with working links"),
      pdf_saved ? QStringLiteral("• PDF export completed")
                : QStringLiteral("• PDF export failed (Excel file still has links)"),
  };
  if (!filing_line.isEmpty()) summary << filing_line;
  summary << QStringLiteral("• Links work when files are moved together");
  show_run_summary(summary);
}

void ParvelloApp::process_excel_document() {
  ExcelAutoLinker* linker = get_excel_linker();
  if (!linker || !linker->excel_file_path() || !linker->target_folder()) {
    prompts_.show_message(MessageKind::error, "Error", "Please select an Excel file and files folder first");
    return;
  }
  if (!linker->selected_column_index()) {
    prompts_.show_message(MessageKind::error, "Error", "Please select a column to process");
    return;
  }
  const bool bates = excel_submode_var.get() == QLatin1String("bates");
  const std::optional<LinkSettings> settings = checked_run_settings(bates);
  if (!settings) return;
  linker->configure(*settings);

  const QString submode = excel_submode_var.get();
  forget_run();
  progress->show();
  progress->start();
  status_text.set(QStringLiteral("Processing Excel file in %1...")
                      .arg(QStringLiteral("Excel %1 mode").arg(submode.left(1).toUpper() + submode.mid(1).toLower())));
  QCoreApplication::processEvents();

  StepThreeProgress step_three(*progress, status_text);
  try {
    const int count = linker->process_excel_column();
    progress->stop();
    progress->hide();
    if (!linker->outcome().ok()) {
      status_text.set(QStringLiteral("Error: %1").arg(QString::fromStdString(linker->outcome().status.message())));
      prompts_.show_message(MessageKind::error, "Error",
                            "Excel processing failed: " + linker->outcome().status.message());
      return;
    }
    linker->set_busy_step([&step_three](const std::string& text) { step_three.show_busy(text); });
    const auto [workbook_saved, pdf_saved] = linker->save_excel_with_links();
    linker->set_busy_step(nullptr);
    keep_run({linker->outcome(), linker->original_excel_path().value_or(""), settings->bates_prefix});
    const QString filing_line = workbook_saved ? save_filing_pdf(step_three, pdf_saved) : QString();
    step_three.end_busy();
    if (!workbook_saved) {
      status_text.set(QStringLiteral("Excel processing failed"));
      prompts_.show_message(MessageKind::error, "Error", "Failed to save Excel file");
      return;
    }
    show_excel_summary(*linker, pdf_saved, bates, filing_line);
    print_job_complete_banner();
    trace("Excel processing complete. " + std::to_string(count) + " links created.");
    trace("");
    try {
      linker->cleanup();
    } catch (const std::exception& e) {
      trace(std::string("Error during final cleanup: ") + e.what());
    }
  } catch (const std::exception& e) {
    linker->set_busy_step(nullptr);
    step_three.end_busy();
    status_text.set(QStringLiteral("Error: %1").arg(QString::fromStdString(e.what())));
    prompts_.show_message(MessageKind::error, "Error", std::string("Excel processing failed: ") + e.what());
  }
}

}  // namespace parvello

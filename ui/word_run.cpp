// The Process button and the Word run: validation of the window's settings,
// configuration of the Word linker, the modal progress window, the scan, the
// save and the summary.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include "core/page_pattern.h"
#include "core/trace.h"
#include "ui/user_prompts.h"
#include "ui/banner.h"
#include "ui/parvello_app.h"
#include "ui/progress_dialog.h"
#include "word/word_linker.h"

namespace parvello {

namespace {

// A page text is decimal digits, optionally signed; a number too large to
// hold is refused like any other bad text.
std::optional<long long> parse_page_number(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const long long number = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace

void ParvelloApp::process_document() {
  if (processing_mode.get() == QLatin1String("word")) {
    process_word_document();
  } else if (processing_mode.get() == QLatin1String("excel")) {
    process_excel_document();
  }
}

std::unique_ptr<ProgressDialog> ParvelloApp::create_progress_dialog(const QString& title) {
  return std::make_unique<ProgressDialog>(root.get(), title);
}

std::optional<LinkSettings> ParvelloApp::checked_run_settings(bool bates_submode) {
  LinkSettings settings;
  settings.hidden_links = use_black_hyperlinks.get();
  if (bates_submode) {
    const QString prefix = bates_prefix_var.get().trimmed();
    if (prefix.isEmpty()) {
      prompts_.show_message(MessageKind::error, "Error", "Please enter a Bates prefix for Bates mode");
      return std::nullopt;
    }
    settings.mode = LinkMode::bates;
    settings.bates_prefix = prefix.toStdString();
    return settings;
  }
  if (!page_automation_var.get()) return settings;
  const QString citation = exemplary_citation_var.get().trimmed();
  const QString page = exemplary_page_var.get().trimmed();
  if (citation.isEmpty() || page.isEmpty()) {
    prompts_.show_message(MessageKind::error, "Error",
                          "Please enter both exemplary citation and page number for page automation");
    return std::nullopt;
  }
  const std::optional<long long> number = parse_page_number(page);
  if (!number) {
    prompts_.show_message(MessageKind::error, "Error", "Page number must be a valid integer");
    return std::nullopt;
  }
  // An example that teaches no style stops the run before anything is written.
  const Result<PagePattern> learned = learn_page_pattern(citation.toStdString(), *number);
  if (!learned.ok()) {
    prompts_.show_message(MessageKind::error, "Error", learned.status().message());
    return std::nullopt;
  }
  settings.page_automation = true;
  settings.exemplary_citation = citation.toStdString();
  settings.exemplary_page_number = *number;
  return settings;
}

void ParvelloApp::show_run_failure(const std::string& message) {
  status_text.set(QStringLiteral("Error: %1").arg(QString::fromStdString(message)));
  prompts_.show_message(MessageKind::error, "Error", "Processing failed: " + message);
}

void ParvelloApp::show_word_summary(const RunOutcome& outcome, bool bates, const QString& filing_line) {
  const int count = outcome.links();
  const QString mode_text = bates ? QStringLiteral("Bates mode") : QStringLiteral("Exhibit mode");
  const QString kind = bates ? QStringLiteral("Bates links") : QStringLiteral("exhibit links");
  QStringList summary{QStringLiteral("Word document processed successfully!"), QString(),
                      QStringLiteral("• %1 relative hyperlinks added").arg(count),
                      QStringLiteral("• Mode: %1").arg(mode_text)};
  if (outcome.pdf_output) {
    status_text.set(QStringLiteral("Success! %1 %2 added. Files saved.").arg(count).arg(kind));
    summary << QStringLiteral("• PDF and Word files saved with links");
  } else {
    // The save has shown how to make the PDF by hand; the summary must not
    // claim it exists.
    status_text.set(QStringLiteral("Success! %1 %2 added. Word file saved, PDF export failed.").arg(count).arg(kind));
    summary << QStringLiteral("• Word file saved with links")
            << QStringLiteral("• PDF export failed (Word file still has links)");
  }
  if (!filing_line.isEmpty()) summary << filing_line;
  summary << QStringLiteral("• Original document unchanged");
  show_run_summary(summary);
}

void ParvelloApp::process_word_document() {
  WordAutoLinkerCOM* linker = get_word_linker();
  if (!linker || !linker->doc() || !linker->target_folder()) {
    prompts_.show_message(MessageKind::error, "Error", "Please select a Word document and files folder first");
    return;
  }
  const bool bates = word_submode_var.get() == QLatin1String("bates");
  const std::optional<LinkSettings> settings = checked_run_settings(bates);
  if (!settings) return;
  linker->configure(*settings);

  forget_run();
  std::unique_ptr<ProgressDialog> dialog = create_progress_dialog(QStringLiteral("Processing Word Document"));
  const ProgressCallback progress_callback = [&dialog](int percent, const std::string& text) {
    try {
      dialog->update_progress(percent, text);
      QCoreApplication::processEvents();
    } catch (...) {
    }
  };

  try {
    const int count = linker->process_document(progress_callback);
    if (!linker->outcome().ok()) {
      dialog->close();
      show_run_failure(linker->outcome().status.message());
      return;
    }
    progress_callback(100, "Processing complete! Now saving files...");
    const bool saved = linker->save_document(dialog.get());
    keep_run({linker->outcome(), linker->original_doc_path().value_or(""), settings->bates_prefix});
    const QString filing_line = saved ? save_filing_pdf(*dialog, linker->outcome().pdf_output.has_value()) : QString();
    dialog->close();
    if (!saved) {
      status_text.set(QStringLiteral("Document processed but not saved"));
      prompts_.show_message(MessageKind::warning, "Warning", "Document processed but not saved.");
      return;
    }
    show_word_summary(linker->outcome(), bates, filing_line);
    print_job_complete_banner();
    trace("Word processing complete. " + std::to_string(count) + " links created.");
    trace("");
  } catch (const std::exception& e) {
    dialog->close();
    show_run_failure(e.what());
  }
}

}  // namespace parvello

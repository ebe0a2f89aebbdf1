// The Process button and the Word run: validation of the window's settings,
// configuration of the Word linker, the modal progress window, the scan, the
// save and the summary.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include "core/trace.h"
#include "office/prompts/user_prompts.h"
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

bool ParvelloApp::configure_page_automation(CitationEngine& linker, bool bates_submode) {
  if (bates_submode || !page_automation_var.get()) {
    linker.set_page_automation(false);
    return true;
  }
  const QString citation = exemplary_citation_var.get().trimmed();
  const QString page = exemplary_page_var.get().trimmed();
  if (citation.isEmpty() || page.isEmpty()) {
    prompts_.show_message(MessageKind::error, "Error",
                          "Please enter both exemplary citation and page number for page automation");
    return false;
  }
  const std::optional<long long> number = parse_page_number(page);
  if (!number) {
    prompts_.show_message(MessageKind::error, "Error", "Page number must be a valid integer");
    return false;
  }
  const Status learned = linker.set_page_automation(true, citation.toStdString(), *number);
  if (!learned.ok()) {
    prompts_.show_message(MessageKind::error, "Error", learned.message());
    return false;
  }
  return true;
}

void ParvelloApp::process_word_document() {
  WordAutoLinkerCOM* linker = get_word_linker();
  if (!linker || !linker->doc || !linker->target_folder) {
    prompts_.show_message(MessageKind::error, "Error", "Please select a Word document and files folder first");
    return;
  }

  const bool bates = word_submode_var.get() == QLatin1String("bates");
  if (bates) {
    const QString prefix = bates_prefix_var.get().trimmed();
    if (prefix.isEmpty()) {
      prompts_.show_message(MessageKind::error, "Error", "Please enter a Bates prefix for Bates mode");
      return;
    }
    linker->set_bates_mode(true, prefix.toStdString());
  } else {
    linker->set_bates_mode(false, "");
  }
  linker->set_black_hyperlinks(use_black_hyperlinks.get());
  if (!configure_page_automation(*linker, bates)) return;

  std::unique_ptr<ProgressDialog> dialog = create_progress_dialog(QStringLiteral("Processing Word Document"));
  const QString mode_text = bates ? QStringLiteral("Bates mode") : QStringLiteral("Exhibit mode");
  const ProgressCallback progress_callback = [&dialog](int percent, const std::string& text) {
    try {
      dialog->update_progress(percent, text);
      QCoreApplication::processEvents();
    } catch (...) {
    }
  };

  try {
    const int count = linker->process_document(progress_callback);
    progress_callback(100, "Processing complete! Now saving files...");
    const bool saved = linker->save_document(dialog.get());
    dialog->close();
    if (!saved) {
      status_text.set(QStringLiteral("Document processed but not saved"));
      prompts_.show_message(MessageKind::warning, "Warning", "Document processed but not saved.");
      return;
    }

    const QString kind = bates ? QStringLiteral("Bates links") : QStringLiteral("exhibit links");
    QStringList summary{QStringLiteral("Word document processed successfully!"), QString(),
                        QStringLiteral("• %1 relative hyperlinks added").arg(count),
                        QStringLiteral("• Mode: %1").arg(mode_text)};
    if (linker->last_pdf_exported) {
      status_text.set(QStringLiteral("Success! %1 %2 added. Files saved.").arg(count).arg(kind));
      summary << QStringLiteral("• PDF and Word files saved with links");
    } else {
      // The save has shown how to make the PDF by hand; the summary must not
      // claim it exists.
      status_text.set(QStringLiteral("Success! %1 %2 added. Word file saved, PDF export failed.").arg(count).arg(kind));
      summary << QStringLiteral("• Word file saved with links")
              << QStringLiteral("• PDF export failed (Word file still has links)");
    }
    summary << QStringLiteral("• Original document unchanged");
    prompts_.show_message(MessageKind::info, "Processing Complete", summary.join(QLatin1Char('\n')).toStdString());

    print_job_complete_banner();
    trace("Word processing complete. " + std::to_string(count) + " links created.");
    trace("");
  } catch (const std::exception& e) {
    dialog->close();
    status_text.set(QStringLiteral("Error: %1").arg(QString::fromStdString(e.what())));
    prompts_.show_message(MessageKind::error, "Error", std::string("Processing failed: ") + e.what());
  }
}

}  // namespace parvello

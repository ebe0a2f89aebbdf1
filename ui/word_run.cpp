// The Process button and the Word run: the window's settings checked, the
// modal progress window, the run (link/run.h) with the save choosers, and
// the summary.
#include <QCoreApplication>
#include <QStringList>

#include "core/trace.h"
#include "filing/court_profile.h"
#include "office/convert/ocr.h"
#include "ui/background_run.h"
#include "ui/banner.h"
#include "ui/parvello_app.h"
#include "ui/plurals.h"
#include "ui/progress_dialog.h"
#include "ui/save_choosers.h"
#include "ui/user_prompts.h"

namespace parvello {

namespace {

// The document of the next run: the one opened when it was chosen, or a
// fresh working copy of the chosen file.
Result<std::unique_ptr<DocxLinkable>> document_for_run(WordChoice& choice, LinkMode mode, Env& env) {
  // Moving the document out empties the choice, so an opened document serves one run and the next
  // run opens a fresh copy. A document opened in another mode is not used.
  if (choice.document && choice.opened_in == mode) return std::move(choice.document);
  return DocxLinkable::open(env, *choice.path, mode);
}

}  // namespace

void ParvelloApp::process_document() {
  // Comes before any check, so the settings are saved even when the run is then refused.
  save_settings();
  if (processing_mode.get() == QLatin1String("word")) {
    process_word_document();
  } else if (processing_mode.get() == QLatin1String("excel")) {
    process_excel_document();
  }
}

std::unique_ptr<ProgressDialog> ParvelloApp::create_progress_dialog(const QString& title) {
  return std::make_unique<ProgressDialog>(root.get(), title);
}

// Turns the window's fields into checked settings. An empty result means the user has already been
// shown the reason, so the caller just returns.
std::optional<LinkSettings> ParvelloApp::checked_run_settings(const QString& submode, const std::string& folder) {
  LinkOptions options;
  // Record mode has no value of its own here: it runs as exhibit mode, and the record styles and
  // folder filled in below set it apart.
  options.mode = submode == QLatin1String("bates") ? LinkMode::bates : LinkMode::exhibit;
  options.bates_prefix = bates_prefix_var.get().toStdString();
  options.exhibit_folder = folder;
  options.page_links = page_automation_var.get();
  options.page_example = exemplary_citation_var.get().toStdString();
  options.page_number = exemplary_page_var.get().toStdString();
  options.hidden_links = use_black_hyperlinks.get();
  if (submode == QLatin1String("record")) {
    if (record_styles_var.get().isEmpty()) {
      prompts_.show_message(MessageKind::error, "Error", "Please choose at least one record style (such as ROA or Tr)");
      return std::nullopt;
    }
    // "ROA,,Tr" gives two styles, ROA and Tr; a stray comma adds no empty one.
    for (const QString& style : record_styles_var.get().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      options.record_styles.push_back(style.toStdString());
    }
    options.record_folder = record_folder_var.get().isEmpty() ? folder : record_folder_var.get().toStdString();
    options.styles_file = styles_file_var.get().toStdString();
  }
  Result<LinkSettings> settings = LinkSettings::check(options);
  if (!settings.ok()) {
    prompts_.show_message(MessageKind::error, "Error", settings.status().message());
    return std::nullopt;
  }
  return std::move(settings).value();
}

// Unlike checked_run_settings, this shows no message: an error goes back as a status for the
// caller to display.
Result<FilingOptions> ParvelloApp::filing_options() const {
  FilingOptions options;
  // Any value other than "cited" means order by number.
  options.order = exhibit_order_var.get() == QLatin1String("cited") ? filing::ExhibitOrder::by_citation
                                                                     : filing::ExhibitOrder::by_number;
  options.slip_sheets = slip_sheets_var.get();
  options.ocr = ocr_var.get();
  options.pdfa = pdfa_var.get();
  if (!court_var.get().isEmpty()) {
    Result<filing::CourtProfile> court = filing::find_court_profile(court_var.get().toStdString());
    if (!court.ok()) return court.status();
    options.court = std::move(court).value();
  }
  // The OCR tools are looked for only when a filing PDF is wanted, so OCR switched on without one
  // cannot stop a run.
  if (filing_pdf_var.get() && options.ocr) {
    if (Status tools = office::check_ocr_tools(); !tools.ok()) return tools;
  }
  return options;
}

void ParvelloApp::show_run_failure(const std::string& message) {
  status_text.set(QStringLiteral("Error: %1").arg(QString::fromStdString(message)));
  prompts_.show_message(MessageKind::error, "Error", "Processing failed: " + message);
}

void ParvelloApp::show_word_save_failure(const Status& status) {
  // A cancelled save gets just the warning below; a real failure gets its error first and then the
  // same warning.
  if (status.code() != Status::Code::cancelled) {
    prompts_.show_message(MessageKind::error, "Error", "Could not save documents: " + status.message());
  }
  status_text.set(QStringLiteral("Document processed but not saved"));
  prompts_.show_message(MessageKind::warning, "Warning", "Document processed but not saved.");
}

// Empty when no filing PDF was asked for, which show_word_summary takes as no line to add.
QString ParvelloApp::filing_line(const RunResult& result) const {
  if (!filing_pdf_var.get()) return QString();
  return filing_pdf_line(result.filing, result.outcome.pdf_output.has_value());
}

QString ParvelloApp::links_added(int count) const {
  const QString submode = current_submode();
  if (submode == QLatin1String("bates")) return counted(count, "Bates link", "Bates links");
  if (submode == QLatin1String("record")) return counted(count, "link", "links");
  return counted(count, "exhibit link", "exhibit links");
}

void ParvelloApp::show_word_summary(const RunResult& result, const QString& submode) {
  const RunOutcome& outcome = result.outcome;
  const int count = outcome.links();
  // "bates" becomes "Bates mode": the first letter is raised and the rest kept.
  const QString mode_text = submode.left(1).toUpper() + submode.mid(1) + QStringLiteral(" mode");
  QStringList summary{QStringLiteral("Word document processed successfully!"), QString(),
                      QStringLiteral("• %1 added").arg(counted(count, "relative hyperlink", "relative hyperlinks")),
                      QStringLiteral("• Mode: %1").arg(mode_text)};
  // Both branches report the Word file as saved, because process_word_document gets here only with
  // an ok outcome; the PDF alone may be absent.
  if (outcome.pdf_output) {
    status_text.set(QStringLiteral("Success! %1 added. Files saved.").arg(links_added(count)));
    summary << QStringLiteral("• PDF and Word files saved with links");
  } else {
    status_text.set(QStringLiteral("Success! %1 added. Word file saved, PDF export failed.").arg(links_added(count)));
    summary << QStringLiteral("• Word file saved with links")
            << QStringLiteral("• PDF export failed (Word file still has links)");
  }
  if (const QString line = filing_line(result); !line.isEmpty()) summary << line;
  summary << QStringLiteral("• Original document unchanged");
  show_run_summary(summary, result);
}

// Settings are checked first, then come the document, the run and the report. Every early return
// has already told the user why, and those after the progress window opens close it before the
// message.
void ParvelloApp::process_word_document() {
  if (!word_choice.path || !word_choice.folder) {
    prompts_.show_message(MessageKind::error, "Error", "Please select a Word document and files folder first");
    return;
  }
  const QString submode = word_submode_var.get();
  const std::optional<LinkSettings> settings = checked_run_settings(submode, *word_choice.folder);
  if (!settings) return;

  Result<FilingOptions> filing = filing_options();
  if (!filing.ok()) {
    prompts_.show_message(MessageKind::error, "Error", filing.status().message());
    return;
  }

  // Reached only when all the settings have passed, so a refused start does not touch the previous
  // run.
  forget_run();
  std::unique_ptr<ProgressDialog> dialog = create_progress_dialog(QStringLiteral("Processing Word Document"));
  // The opposite of the test in document_for_run: the message appears just when a copy is about to
  // be opened. The two conditions must change together.
  if (!word_choice.document || word_choice.opened_in != settings->mode()) {
    dialog->update(0, "Creating working copy of document...");
  }
  Result<std::unique_ptr<DocxLinkable>> document = document_for_run(word_choice, settings->mode(), env_);
  if (!document.ok()) {
    dialog->close();
    show_run_failure(document.status().message());
    return;
  }
  // The choosers and the run get the document itself while `document` keeps ownership, so it has
  // to stay alive until the run returns.
  SaveChoosers choosers(prompts_, *dialog, **document, settings->mode(), filing_pdf_var.get());
  RunResult result;
  try {
    result = run_in_background(root.get(), {*settings, **document, choosers, env_, *dialog, *filing,
                                            filing_pdf_builder_});
  } catch (const std::exception& e) {
    dialog->close();
    show_run_failure(e.what());
    return;
  }
  dialog->close();
  // No paths and no cancel means the run failed before there was anything to save. A cancelled
  // run, or one with paths whose save failed, goes on to keep_run first and is reported after it.
  if (!result.paths && result.outcome.status.code() != Status::Code::cancelled) {
    show_run_failure(result.outcome.status.message());
    return;
  }
  keep_run({result.outcome, *word_choice.path, settings->bates_prefix(), *settings});
  if (!result.outcome.ok()) {
    show_word_save_failure(result.outcome.status);
    return;
  }
  // `result.paths` can be read without a test here: a run without paths has already returned,
  // either as a failure or, when cancelled, as an outcome that is not ok. A missing PDF does not
  // end the method; the summary still follows.
  if (!result.outcome.pdf_output) {
    prompts_.show_message(MessageKind::warning, "Partial Success",
                          "Word document saved successfully!\nPDF export failed: " +
                              result.outcome.pdf_status.message() +
                              "\nThe Word file has working hyperlinks.\n\nWord file: " + result.paths->document +
                              "\n\nTo create PDF manually:\n1. Open the Word file\n2. Go to File > Export > Create "
                              "PDF/XPS\n3. Save as PDF");
  }
  show_word_summary(result, submode);
  print_job_complete_banner();
  trace("Word processing complete. " + std::to_string(result.outcome.links()) + " links created.");
  trace("");
}

}  // namespace parvello

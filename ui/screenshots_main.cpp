// parvello-screenshots: shows the main window as it first opens and in each
// combination of mode and sub-mode, after a run, then each dialog (column
// chooser, progress window, renamer preview, help window, run summary,
// review window, and the review filtered to what needs attention), and saves a picture of each window into the folder given
// as the only argument: the part of the screen the window covers, frame
// included, at the size the window manager gave it. The pictures are named
// after the screen size: 1366x768-main-word-exhibit.png.
//
// It runs the real window with scripted answers, so it needs a display with a
// window manager (scripts/screenshots starts both) but no document.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "office/files/system_env.h"
#include "ui/scripted_prompts.h"
#include "renamer/file_renamer.h"
#include "ui/column_dialog.h"
#include "ui/parvello_app.h"
#include "ui/progress_dialog.h"
#include "ui/qt_prompts.h"
#include "ui/renamer_dialog.h"
#include "ui/page_viewer.h"
#include "ui/review_window.h"
#include "ui/striped_progress_bar.h"
#include "ui/theme.h"

namespace {

using parvello::ParvelloApp;

// main fills both strings before the first picture is taken, and snap builds every file path from
// them.
QString out_dir;
QString size_tag;

// Lets the window system map and paint everything for a moment.
void settle(int milliseconds = 300) {
  // Pumping events instead of sleeping lets queued maps, resizes, paints and timers run on this
  // thread during the wait. The 50 bounds one pass in milliseconds, so the total wait can run
  // slightly over.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Saves the part of the screen that `window` covers, its frame included:
// what a user sees of it.
void snap(const QString& name, QWidget* window) {
  // The wait comes before the geometry is read, because the window manager may still be placing or
  // resizing a window that was just shown.
  settle();
  // Callers pass on the results of activeModalWidget and findChild, which are null when nothing
  // was found. That is reported and skipped, so the remaining pictures are still taken.
  if (!window) {
    std::fprintf(stderr, "No window for %s\n", qPrintable(name));
    return;
  }
  // frameGeometry counts the title bar and borders in screen coordinates. The grab below takes
  // that rectangle from the whole screen (window 0), so anything lying on top of the window ends
  // up in the picture too.
  const QRect frame = window->frameGeometry();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QString path = QDir(out_dir).filePath(size_tag + QStringLiteral("-") + name + QStringLiteral(".png"));
  if (!screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path)) {
    std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
    return;
  }
  std::printf("%s (%dx%d at %d,%d)\n", qPrintable(path), frame.width(), frame.height(), frame.x(), frame.y());
}

// Waits for the window manager to maximise the main window. Without one
// nobody does, and the window is given the screen's free area instead.
void wait_until_maximised(QWidget* root) {
  // The available area leaves out panels and docks, and the window counts as maximised once its
  // frame has exactly this size.
  const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
  QElapsedTimer clock;
  clock.start();
  // The loop gives up after five seconds, so a display without a window manager delays the run but
  // cannot hang it.
  while (root->frameGeometry().size() != available && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (root->frameGeometry().size() != available) {
    std::fprintf(stderr, "No window manager maximised the window; filling the screen by hand\n");
    root->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  }
}

// Puts the main window into one mode and sub-mode and takes its picture. Each variable is set
// before its change handler is called, so the handler runs with the new value in place. The sample
// names and the status text go in after the handlers, so they are what the picture shows.
void show_mode(ParvelloApp& app, const QString& mode, const QString& submode) {
  app.processing_mode.set(mode);
  app.on_mode_changed();
  if (mode == QLatin1String("word")) {
    app.word_submode_var.set(submode);
    app.on_word_submode_changed();
    app.doc_path.set(QStringLiteral("Opening Brief_with_links (working copy)"));
  } else {
    app.excel_submode_var.set(submode);
    app.on_excel_submode_changed();
    app.doc_path.set(QStringLiteral("Exhibit Index.xlsx"));
    app.selected_column_var.set(QStringLiteral("Column B: Exhibit"));
    // No workbook is opened here, so the button is enabled directly to look as it would with a
    // file chosen.
    app.select_column_button->setEnabled(true);
  }
  app.folder_path.set(QStringLiteral("/home/counsel/Cases/Smith v. Jones/Opposition Brief/Exhibits"));
  // Only "bates" gets the Bates wording; "exhibit" and "record" share the other text.
  app.status_text.set(submode == QLatin1String("bates")
                          ? QStringLiteral("Folder selected - 4 Bates PDFs found with prefix 'VORNA_' (6 total files)")
                          : QStringLiteral("Folder selected - 12 exhibit files found (14 total files)"));
  snap(QStringLiteral("main-%1-%2").arg(mode, submode), app.root.get());
}

// Runs `grab` once the modal dialog opened by `open` is showing.
void while_modal(const std::function<void()>& open, const QString& name) {
  // The timer is queued before open() is called, because open() blocks in the dialog's own event
  // loop. That loop fires the zero timer once it runs, and the picture is taken from inside it.
  // The name is captured by value.
  QTimer::singleShot(0, [name] {
    QWidget* modal = QApplication::activeModalWidget();
    snap(name, modal);
    // Closing the dialog ends its event loop, which lets open() return. Without it the program
    // would wait for a user.
    if (modal) modal->close();
  });
  open();
}

// Fills a folder in the system's temporary directory with small files for the renamer preview and
// returns its path. The names spell the exhibit number in several ways, two of them carry the
// number 3, and one has no number. The caller removes the folder.
std::string make_sample_folder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "parvello-screenshot-exhibits";
  // A folder left by an interrupted run is cleared first, so that the preview lists exactly the
  // files below. Removing a folder that does not exist is not an error.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* name : {"Ex. 1 Letter to the Court.pdf", "Ex. 2 Email Chain.pdf", "Ex. 3.pdf", "Ex_3.pdf",
                           "Exhibit 4 Deposition Transcript.pdf", "Ex 5 Contract.docx", "Ex_6_Invoice.pdf",
                           "Opposition Brief.docx"}) {
    std::ofstream(folder / name) << "sample";
  }
  return folder.string();
}


// A run's result with every kind of outcome, as the review window shows it.
parvello::LastRun sample_run() {
  using parvello::CitationOutcome;
  parvello::LastRun run;
  run.document = "/home/counsel/Cases/Smith v. Jones/Opposition Brief/Opposition Brief.docx";
  const std::string exhibits = "/home/counsel/Cases/Smith v. Jones/Opposition Brief/Exhibits/";
  // In a row, an empty file means that no file was found or linked, a page of 0 means that no page
  // is linked, and a pages of 0 means that no page count is recorded.
  struct Row {
    const char* location;
    const char* text;
    CitationOutcome outcome;
    const char* file;
    long long page;
    long long pages;
  };
  // The counts agree with the summary box that main shows: seven linked rows and the one past the
  // end make its 8 links, and two rows without a file and one skipped row make up the rest of its
  // attention lines. Change both together.
  const Row rows[] = {
      {"Paragraph 2", "Ex. 1", CitationOutcome::linked, "Ex. 1 Letter to the Court.pdf", 0, 4},
      {"Paragraph 4", "Ex. 2 at p. 3", CitationOutcome::linked, "Ex. 2 Email Chain.pdf", 3, 12},
      {"Paragraph 4", "Ex. 3", CitationOutcome::linked, "Ex. 3.pdf", 0, 2},
      {"Paragraph 7", "Exhibit 4 at p. 88", CitationOutcome::page_past_end, "Exhibit 4 Deposition Transcript.pdf", 0, 61},
      {"Paragraph 9", "Ex. 5", CitationOutcome::linked, "Ex 5 Contract.docx", 0, 0},
      {"Paragraph 12", "Ex. 9", CitationOutcome::no_file, "", 0, 0},
      {"Paragraph 15", "Ex. 6", CitationOutcome::linked, "Ex_6_Invoice.pdf", 0, 1},
      {"Paragraph 18", "Ex. 12A", CitationOutcome::no_file, "", 0, 0},
      {"Footnote 1", "Ex. 2 at p. 11", CitationOutcome::linked, "Ex. 2 Email Chain.pdf", 11, 12},
      {"Footnote 3", "Ex. 1", CitationOutcome::linked, "Ex. 1 Letter to the Court.pdf", 0, 4},
      {"Footnote 4", "Ex. 7", CitationOutcome::skipped, "", 0, 0},
  };
  for (const Row& row : rows) {
    parvello::CitationRecord record;
    record.location = row.location;
    record.text = row.text;
    record.outcome = row.outcome;
    // Rows without a file leave both file and target as the record was constructed.
    if (*row.file) {
      record.file = exhibits + row.file;
      // Page 3 of the e-mail chain gives "Exhibits/Ex. 2 Email Chain.pdf#page=3". A page of 0 adds
      // no fragment, so the citation of page 88 in a 61-page file points at the file alone.
      record.target = std::string("Exhibits/") + row.file + (row.page ? "#page=" + std::to_string(row.page) : "");
    }
    // A zero is not copied, so the record keeps its initial value instead of claiming page 0 or a
    // length of 0 pages.
    if (row.page) record.page = row.page;
    if (row.pages) record.page_count = row.pages;
    if (row.outcome == CitationOutcome::skipped) record.reason = "inside a field code";
    run.outcome.citations.push_back(record);
  }
  return run;
}
}  // namespace

// Takes the pictures one after another on a single main window. State set for one picture stays
// for the next unless it is overwritten or undone, so the order of the steps matters.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: parvello-screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  QApplication qt(argc, argv);
  // The theme goes on before any window is built, so that each window is laid out with its font
  // and style sheet from the start.
  parvello::apply_theme(qt);
  out_dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out_dir);
  QScreen* screen = QGuiApplication::primaryScreen();
  size_tag = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());

  // No answers are queued, so a chooser would come back as cancelled and a message would only be
  // recorded; neither can block the run. The object is declared before the app and the dialogs
  // that receive it, and so outlives them.
  parvello::ScriptedPrompts prompts;
  ParvelloApp app(prompts, parvello::office::system_env(), screen->size());
  app.show();
  wait_until_maximised(app.root.get());
  snap(QStringLiteral("main-start"), app.root.get());

  show_mode(app, QStringLiteral("word"), QStringLiteral("exhibit"));
  // The prefix is set before the first Bates picture and matches the 'VORNA_' in the status text
  // of show_mode.
  app.bates_prefix_var.set(QStringLiteral("VORNA_"));
  show_mode(app, QStringLiteral("word"), QStringLiteral("bates"));
  show_mode(app, QStringLiteral("excel"), QStringLiteral("exhibit"));
  show_mode(app, QStringLiteral("excel"), QStringLiteral("bates"));
  show_mode(app, QStringLiteral("word"), QStringLiteral("record"));
  show_mode(app, QStringLiteral("excel"), QStringLiteral("record"));

  while_modal(
      [&] {
        parvello::choose_column(app.root.get(),
                                {QStringLiteral("Column A: Date"), QStringLiteral("Column B: Exhibit"),
                                 QStringLiteral("Column C: Description"), QStringLiteral("Column D: Bates Range"),
                                 QStringLiteral("Column E: (Empty)"), QStringLiteral("Column F: Notes")},
                                app.icon_path, screen->size());
      },
      QStringLiteral("dialog-column"));

  {
    auto progress = app.create_progress_dialog(QStringLiteral("Processing Word Document"));
    // The sample figures agree: paragraph 18 of 40 is 45 %.
    progress->update_progress(45, "Processing paragraph 18 of 40...");
    snap(QStringLiteral("dialog-progress"), progress->dialog);
    // The same dialog is pictured a second time in its busy state.
    progress->show_busy("Exporting PDF…");
    snap(QStringLiteral("dialog-progress-export"), progress->dialog);
    progress->close();
  }

  const std::string folder = make_sample_folder();
  // The preview is built from the files on disk, so the sample folder must be there first, and it
  // is removed only after exec has returned.
  parvello::RenamePreviewDialog preview(app.root.get(), folder,
                                        parvello::FileRenamer::rename_files_in_folder(parvello::office::system_env(), folder, true),
                                        app.icon_path, screen->size(), prompts, parvello::office::system_env());
  while_modal([&] { preview.exec(); }, QStringLiteral("dialog-renamer"));
  std::filesystem::remove_all(folder);

  app.show_help_popup();
  // The help window is looked up by its object name among the children of the main window. If that
  // finds nothing, snap reports it and the close below is skipped.
  QWidget* help = app.root->findChild<QWidget*>(QStringLiteral("helpWindow"));
  snap(QStringLiteral("dialog-help"), help);
  if (help) help->close();

  app.status_text.set(QStringLiteral("Processing Excel file in Excel Bates mode..."));
  // No run takes place: the bar is shown and started by hand for this picture, then stopped and
  // hidden so that it does not appear in the later ones.
  app.progress->show();
  app.progress->start();
  snap(QStringLiteral("main-excel-running"), app.root.get());
  app.progress->stop();
  app.progress->hide();

  // After a Word run: the summary box, the Review Links button of Step 3
  // and the review window.
  show_mode(app, QStringLiteral("word"), QStringLiteral("exhibit"));
  // The look of a finished run is set up after show_mode, which would otherwise overwrite the
  // status text.
  app.filing_pdf_var.set(true);
  app.review_button->show();
  app.status_text.set(QStringLiteral("Success! 8 exhibit links added. Files saved."));
  snap(QStringLiteral("main-after-run"), app.root.get());
  // The scripted prompts draw nothing on the screen, so the summary box needs the real Qt ones.
  parvello::QtPrompts native;
  while_modal(
      [&] {
        parvello::OfferingMessage summary;
        summary.kind = parvello::MessageKind::warning;
        summary.title = "Processing Complete";
        summary.text =
            "Word document processed successfully!\n\n"
            "• 8 relative hyperlinks added\n"
            "• Mode: Exhibit mode\n"
            "• PDF and Word files saved with links\n"
            "• Filing PDF saved (212 pages, 6 exhibits)\n"
            "• Original document unchanged";
        summary.attention = {"2 cited exhibits without a file", "1 page past the end of its file (linked to the file)",
                             "1 skipped citation"};
        summary.offer = "Review Links";
        summary.offer_is_default = true;
        native.show_message_offering(summary);
      },
      QStringLiteral("dialog-summary"));
  auto* review = new parvello::ReviewWindow(app.root.get(), sample_run(), prompts, parvello::office::system_env(),
                                            parvello::open_with_desktop_viewer,
                                            parvello::Sizing(app.is_small_screen, app.window_width), screen->size());
  review->show();
  snap(QStringLiteral("dialog-review"), review);
  // The filter is found by its exact label. If the label changes, no button is clicked and the
  // second picture shows the unfiltered list.
  for (QAbstractButton* filter : review->findChildren<QAbstractButton*>()) {
    if (filter->text() == QLatin1String("Needs attention")) filter->click();
  }
  snap(QStringLiteral("dialog-review-attention"), review);
  review->close();
  return 0;
}

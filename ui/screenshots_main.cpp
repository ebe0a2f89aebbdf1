// parvello-screenshots: shows the main window as it first opens and in each
// combination of mode and sub-mode, then each dialog (column chooser,
// progress window, renamer preview, help window), and saves a picture of the
// whole screen for each into the folder given as the only argument. The
// pictures are named after the screen size: 1366x768-main-word-exhibit.png.
//
// It runs the real window with scripted answers, so it needs a display
// (scripts/screenshots starts one under Xvfb) but no document.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "office/prompts/scripted_prompts.h"
#include "renamer/file_renamer.h"
#include "ui/column_dialog.h"
#include "ui/parvello_app.h"
#include "ui/progress_dialog.h"
#include "ui/renamer_dialog.h"
#include "ui/striped_progress_bar.h"
#include "ui/theme.h"

namespace {

using parvello::ParvelloApp;

QString out_dir;
QString size_tag;

// Lets the window system map and paint everything, then saves the screen,
// and, for a dialog, the dialog alone as well (without a window manager it
// has no frame to set it off from the main window).
void snap(const QString& name, QWidget* dialog = nullptr) {
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QString path = QDir(out_dir).filePath(size_tag + QStringLiteral("-") + name + QStringLiteral(".png"));
  if (!screen->grabWindow(0).save(path)) {
    std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
    return;
  }
  std::printf("%s\n", qPrintable(path));
  if (dialog) {
    const QString alone = QDir(out_dir).filePath(size_tag + QStringLiteral("-") + name + QStringLiteral("-alone.png"));
    if (dialog->grab().save(alone)) std::printf("%s\n", qPrintable(alone));
  }
}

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
    app.select_column_button->setEnabled(true);
  }
  app.folder_path.set(QStringLiteral("/home/counsel/Cases/Smith v. Jones/Opposition Brief/Exhibits"));
  app.status_text.set(submode == QLatin1String("bates")
                          ? QStringLiteral("Folder selected - 4 Bates PDFs found with prefix 'VORNA_' (6 total files)")
                          : QStringLiteral("Folder selected - 12 exhibit files found (14 total files)"));
  snap(QStringLiteral("main-%1-%2").arg(mode, submode));
}

// Runs `grab` once the modal dialog opened by `open` is showing.
void while_modal(const std::function<void()>& open, const QString& name) {
  QTimer::singleShot(0, [name] {
    QWidget* modal = QApplication::activeModalWidget();
    snap(name, modal);
    if (modal) modal->close();
  });
  open();
}

std::string make_sample_folder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "parvello-screenshot-exhibits";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* name : {"Ex. 1 Letter to the Court.pdf", "Ex. 2 Email Chain.pdf", "Ex. 3.pdf", "Ex_3.pdf",
                           "Exhibit 4 Deposition Transcript.pdf", "Ex 5 Contract.docx", "Ex_6_Invoice.pdf",
                           "Opposition Brief.docx"}) {
    std::ofstream(folder / name) << "sample";
  }
  return folder.string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: parvello-screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  QApplication qt(argc, argv);
  parvello::apply_theme(qt);
  out_dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out_dir);
  QScreen* screen = QGuiApplication::primaryScreen();
  size_tag = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());

  parvello::ScriptedPrompts prompts;
  ParvelloApp app(prompts, screen->size());
  app.show();
  // Without a window manager nobody maximises the window: do it here.
  if (app.root->geometry() != screen->availableGeometry()) app.root->setGeometry(screen->availableGeometry());
  snap(QStringLiteral("main-start"));

  show_mode(app, QStringLiteral("word"), QStringLiteral("exhibit"));
  app.bates_prefix_var.set(QStringLiteral("VORNA_"));
  show_mode(app, QStringLiteral("word"), QStringLiteral("bates"));
  show_mode(app, QStringLiteral("excel"), QStringLiteral("exhibit"));
  show_mode(app, QStringLiteral("excel"), QStringLiteral("bates"));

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
    progress->update_progress(45, "Processing paragraph 18 of 40...");
    snap(QStringLiteral("dialog-progress"), progress->dialog);
    progress->close();
  }

  const std::string folder = make_sample_folder();
  parvello::RenamePreviewDialog preview(app.root.get(), folder,
                                        parvello::FileRenamer::rename_files_in_folder(folder, true), app.icon_path,
                                        screen->size(), prompts);
  while_modal([&] { preview.exec(); }, QStringLiteral("dialog-renamer"));
  std::filesystem::remove_all(folder);

  app.show_help_popup();
  QWidget* help = app.root->findChild<QWidget*>(QStringLiteral("helpWindow"));
  snap(QStringLiteral("dialog-help"), help);
  if (help) help->close();

  app.status_text.set(QStringLiteral("Processing Excel file in Excel Bates mode..."));
  app.progress->show();
  app.progress->start();
  snap(QStringLiteral("main-excel-running"));
  app.progress->stop();
  app.progress->hide();
  return 0;
}

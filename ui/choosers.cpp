// The choosers of the main window: the document or workbook of Step 1, the
// column of an Excel workbook, the exhibit folder of Step 2, and the status
// line that reports what a chosen folder holds.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

#include "core/folder_listing.h"
#include "excel/excel_linker.h"
#include "ui/user_prompts.h"
#include "ui/column_dialog.h"
#include "ui/folder_counts.h"
#include "ui/parvello_app.h"
#include "word/word_linker.h"

namespace parvello {

namespace {

QString folder_of(const std::string& path) { return QFileInfo(QString::fromStdString(path)).absolutePath(); }

// Paints a new status text before a long step blocks the window.
void repaint_now() { QCoreApplication::processEvents(); }

}  // namespace

void ParvelloApp::browse_document() {
  if (processing_mode.get() == QLatin1String("word")) {
    browse_word_document();
  } else if (processing_mode.get() == QLatin1String("excel")) {
    browse_excel_file();
  }
}

void ParvelloApp::browse_word_document() {
  WordAutoLinkerCOM* linker = get_word_linker();
  if (!linker) return;
  try {
    const bool bates = word_submode_var.get() == QLatin1String("bates");
    linker->set_bates_mode(bates, bates ? bates_prefix_var.get().toStdString() : std::string());
    status_text.set(QStringLiteral("Creating working copy of document..."));
    repaint_now();

    const std::optional<std::string> chosen = linker->select_word_document();
    if (!chosen) {
      status_text.set(QStringLiteral("No document selected"));
      return;
    }
    // The document line names the working copy without the counter its
    // file name may carry.
    const QFileInfo file(QString::fromStdString(*chosen));
    doc_path.set(file.completeBaseName() + (bates ? QStringLiteral("_with_bates_links") : QStringLiteral("_with_links")) +
                 QStringLiteral(" (working copy)"));
    folder_path.set(file.absolutePath());
    const int count = count_regular_files(file.absolutePath());
    status_text.set(QStringLiteral("Working copy created in %1 - %2 files in folder")
                        .arg(bates ? QStringLiteral("Bates mode") : QStringLiteral("Exhibit mode"))
                        .arg(count));
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error selecting document: ") + e.what());
    status_text.set(QStringLiteral("Error selecting document"));
  }
}

void ParvelloApp::browse_excel_file() {
  ExcelAutoLinker* linker = get_excel_linker();
  if (!linker) return;
  try {
    status_text.set(QStringLiteral("Opening Excel file..."));
    repaint_now();

    const std::optional<std::string> chosen = linker->select_excel_file();
    if (!chosen) {
      status_text.set(QStringLiteral("No Excel file selected"));
      return;
    }
    // The folder line shows the workbook's folder, but the linker gets no
    // exhibit folder until one of the folder buttons is used.
    const QFileInfo file(QString::fromStdString(*chosen));
    doc_path.set(file.fileName());
    folder_path.set(file.absolutePath());
    select_column_button->setEnabled(true);
    const int count = count_regular_files(file.absolutePath());
    status_text.set(QStringLiteral("Excel file opened - %1 files in folder - select column to process").arg(count));
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error opening Excel file: ") + e.what());
    status_text.set(QStringLiteral("Error opening Excel file"));
  }
}

void ParvelloApp::select_excel_column() {
  ExcelAutoLinker* linker = get_excel_linker();
  if (!linker || !linker->worksheet()) {
    prompts_.show_message(MessageKind::warning, "Warning", "Please select an Excel file first");
    return;
  }
  try {
    const std::vector<ColumnInfo> columns = linker->get_available_columns();
    if (columns.empty()) {
      prompts_.show_message(MessageKind::error, "Error", "No columns found in Excel file");
      return;
    }
    QStringList rows;
    for (const ColumnInfo& column : columns) rows << QString::fromStdString(column.display);
    const std::optional<int> choice = choose_column(root.get(), rows, icon_path, screen_size);
    if (!choice) return;

    const ColumnInfo& column = columns[static_cast<size_t>(*choice)];
    linker->select_column(column.index);
    const QString letter = QString::fromStdString(column.letter);
    selected_column_var.set(QStringLiteral("Column %1: %2").arg(letter, QString::fromStdString(column.header)));
    status_text.set(QStringLiteral("Column %1 selected - ready to process").arg(letter));
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error selecting column: ") + e.what());
  }
}

void ParvelloApp::configure_linker_mode() {
  const std::string prefix = bates_prefix_var.get().toStdString();
  if (processing_mode.get() == QLatin1String("word")) {
    const bool bates = word_submode_var.get() == QLatin1String("bates");
    word_linker->set_bates_mode(bates, bates ? prefix : std::string());
  } else {
    const bool bates = excel_submode_var.get() == QLatin1String("bates");
    excel_linker->set_mode(bates ? "bates" : "exhibit", bates ? prefix : std::string());
  }
}

void ParvelloApp::browse_folder() {
  const QString mode = processing_mode.get();
  std::optional<std::string> folder;
  if (mode == QLatin1String("word")) {
    WordAutoLinkerCOM* linker = get_word_linker();
    if (!linker || !linker->doc()) {
      prompts_.show_message(MessageKind::warning, "Warning", "Please select a Word document first");
      return;
    }
    configure_linker_mode();
    folder = linker->select_exhibit_folder();
  } else {
    ExcelAutoLinker* linker = get_excel_linker();
    if (!linker || !linker->excel_file_path()) {
      prompts_.show_message(MessageKind::warning, "Warning", "Please select an Excel file first");
      return;
    }
    // The mode is set before the folder, so a Bates map built here still
    // comes from the earlier folder; the run rebuilds it.
    configure_linker_mode();
    folder = prompts_.choose_folder("Select Files Folder",
                                    folder_of(linker->original_excel_path().value_or(*linker->excel_file_path())).toStdString());
    if (folder) linker->set_target_folder(*folder);
  }
  if (!folder) return;
  folder_path.set(QString::fromStdString(*folder));
  update_folder_status(QString::fromStdString(*folder), mode);
}

void ParvelloApp::use_document_folder() {
  const QString mode = processing_mode.get();
  QString folder;
  if (mode == QLatin1String("word")) {
    WordAutoLinkerCOM* linker = get_word_linker();
    if (!linker || !linker->doc_folder()) {
      prompts_.show_message(MessageKind::warning, "Warning", "Please select a Word document first");
      return;
    }
    folder = QString::fromStdString(*linker->doc_folder());
    linker->set_target_folder(linker->doc_folder());
  } else {
    ExcelAutoLinker* linker = get_excel_linker();
    if (!linker || !linker->excel_file_path()) {
      prompts_.show_message(MessageKind::warning, "Warning", "Please select an Excel file first");
      return;
    }
    // The chosen workbook's folder (the working copy lies in a private one).
    folder = folder_of(linker->original_excel_path().value_or(*linker->excel_file_path()));
    linker->set_target_folder(folder.toStdString());
  }
  configure_linker_mode();
  folder_path.set(folder);
  update_folder_status(folder, mode);
}

void ParvelloApp::update_folder_status(const QString& folder, const QString& mode) {
  try {
    const int total = count_regular_files(folder);
    const std::vector<std::string> entries = list_folder(folder.toStdString());
    const bool bates = (mode == QLatin1String("word") && word_submode_var.get() == QLatin1String("bates")) ||
                       (mode == QLatin1String("excel") && excel_submode_var.get() == QLatin1String("bates"));
    if (bates) {
      const QString prefix = bates_prefix_var.get().trimmed();
      if (prefix.isEmpty()) {
        status_text.set(QStringLiteral("Folder selected - enter Bates prefix (%1 total files)").arg(total));
        return;
      }
      const int count = count_entries(entries, [&](const QString& name) {
        return name.startsWith(prefix) && name.endsWith(QLatin1String(".pdf"));
      });
      status_text.set(QStringLiteral("Folder selected - %1 Bates PDFs found with prefix '%2' (%3 total files)")
                          .arg(count)
                          .arg(prefix)
                          .arg(total));
      return;
    }
    const int count = count_entries(entries, [](const QString& name) { return name.startsWith(QLatin1String("Ex.")); });
    status_text.set(QStringLiteral("Folder selected - %1 exhibit files found (%2 total files)").arg(count).arg(total));
  } catch (const std::exception& e) {
    status_text.set(QStringLiteral("Error reading folder: %1").arg(QString::fromStdString(e.what())));
  }
}

}  // namespace parvello

// The choosers of the main window: the document or workbook of Step 1, the
// column of an Excel workbook, the exhibit folder of Step 2, and the status
// line that reports what a chosen folder holds.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

#include "ui/column_dialog.h"
#include "ui/folder_counts.h"
#include "ui/parvello_app.h"
#include "ui/plurals.h"
#include "ui/user_prompts.h"

namespace parvello {

namespace {

QString folder_of(const std::string& path) { return QFileInfo(QString::fromStdString(path)).absolutePath(); }

// Paints a new status text before a long step blocks the window.
void repaint_now() { QCoreApplication::processEvents(); }

}  // namespace

// A mode other than "word" reads the Excel sub-mode. Only "bates" gives true; "exhibit" and
// "record" both give false.
bool ParvelloApp::bates_submode() const {
  const StringVar& submode = processing_mode.get() == QLatin1String("word") ? word_submode_var : excel_submode_var;
  return submode.get() == QLatin1String("bates");
}

// An empty name brings back the bare program title.
void ParvelloApp::set_window_document(const QString& file_name) {
  root->setWindowTitle(file_name.isEmpty() ? QStringLiteral("Parvello") : file_name + QStringLiteral(" — Parvello"));
}

void ParvelloApp::browse_document() {
  if (processing_mode.get() == QLatin1String("word")) {
    browse_word_document();
  } else if (processing_mode.get() == QLatin1String("excel")) {
    browse_excel_file();
  }
}

// Cancelling changes only the status line; a document chosen earlier stays in word_choice.
void ParvelloApp::browse_word_document() {
  const std::optional<std::string> chosen = prompts_.open_file(
      "Select Word Document", {{"Word documents", "*.docx *.doc"}, {"All files", "*.*"}}, last_folder().toStdString());
  if (!chosen) {
    status_text.set(QStringLiteral("No document selected"));
    return;
  }
  choose_word_document(*chosen);
}

// Opens the document first and replaces word_choice only once that has succeeded. The settings,
// the window's lines and the title are updated after that, so they describe a document that is
// really open.
void ParvelloApp::choose_word_document(const std::string& path) {
  try {
    const std::optional<std::string> chosen = path;
    // Checked before any working copy is begun, so a missing file or a folder gets its own message
    // instead of an error from the opening step.
    if (env_.kind_of(*chosen) != FileKind::regular) {
      prompts_.show_message(MessageKind::error, "Error", "File does not exist: " + *chosen);
      status_text.set(QStringLiteral("No document selected"));
      return;
    }
    const bool bates = bates_submode();
    status_text.set(QStringLiteral("Creating working copy of document..."));
    repaint_now();
    // The mode is fixed at opening and kept with the choice. Sub-modes other than Bates open as
    // exhibit mode.
    const LinkMode mode = bates ? LinkMode::bates : LinkMode::exhibit;
    Result<std::unique_ptr<DocxLinkable>> opened = DocxLinkable::open(env_, *chosen, mode);
    if (!opened.ok()) {
      prompts_.show_message(MessageKind::error, "Error", opened.status().message());
      status_text.set(QStringLiteral("No document selected"));
      return;
    }
    const QFileInfo file(QString::fromStdString(*chosen));
    remember_document_folder(file.absolutePath());
    // Braces evaluate from left to right, so chosen_path() is read before the document is moved
    // out of opened; the other order would go through an empty pointer. The last value makes the
    // document's own folder the exhibit folder from the start, so a Word run needs no separate
    // folder choice.
    word_choice = WordChoice{(*opened)->chosen_path(), std::move(opened).value(), mode,
                             file.absolutePath().toStdString()};
    // The document line names the working copy without the counter its
    // file name may carry.
    doc_path.set(file.completeBaseName() + (bates ? QStringLiteral("_with_bates_links") : QStringLiteral("_with_links")) +
                 QStringLiteral(" (working copy)"));
    folder_path.set(file.absolutePath());
    set_window_document(file.fileName());
    const Result<FolderCounts> counts = count_folder(env_, file.absolutePath().toStdString());
    // Thrown so that the catch below reports it like any other failure in this method.
    if (!counts.ok()) throw std::runtime_error(counts.status().message());
    status_text.set(QStringLiteral("Working copy created in %1 - %2 in folder")
                        .arg(bates ? QStringLiteral("Bates mode") : QStringLiteral("Exhibit mode"))
                        .arg(counted(counts->files, "file", "files")));
    warn_if_open_elsewhere(*chosen);
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error selecting document: ") + e.what());
    status_text.set(QStringLiteral("Error selecting document"));
  }
}

// Like its Word counterpart, it only asks for a path; the opening is left to choose_excel_file,
// and cancelling keeps an earlier workbook.
void ParvelloApp::browse_excel_file() {
  const std::optional<std::string> chosen =
      prompts_.open_file("Select Excel File", {{"Excel files", "*.xlsx *.xls *.xlsm"}, {"All files", "*.*"}},
                         last_folder().toStdString());
  if (!chosen) {
    status_text.set(QStringLiteral("No Excel file selected"));
    return;
  }
  choose_excel_file(*chosen);
}

// Follows the order of choose_word_document, opening before storing, but leaves two things open:
// the column and the exhibit folder both start as nullopt and are filled by select_excel_column
// and the folder methods.
void ParvelloApp::choose_excel_file(const std::string& path) {
  try {
    const std::optional<std::string> chosen = path;
    status_text.set(QStringLiteral("Opening Excel file..."));
    repaint_now();
    const LinkMode mode = bates_submode() ? LinkMode::bates : LinkMode::exhibit;
    Result<std::unique_ptr<XlsxLinkable>> opened = XlsxLinkable::open(env_, *chosen, mode);
    // Returning here leaves excel_choice untouched, so a workbook opened earlier stays in place.
    if (!opened.ok()) {
      prompts_.show_message(MessageKind::error, "Error", "Error opening Excel file: " + opened.status().message());
      status_text.set(QStringLiteral("Error opening Excel file"));
      return;
    }
    // The folder line shows the workbook's folder, but no exhibit folder is
    // chosen until one of the folder buttons is used.
    excel_choice = ExcelChoice{(*opened)->chosen_path(), std::move(opened).value(), mode, std::nullopt, std::nullopt};
    const QFileInfo file(QString::fromStdString(*chosen));
    remember_document_folder(file.absolutePath());
    doc_path.set(file.fileName());
    folder_path.set(file.absolutePath());
    // Enabled only after excel_choice holds the workbook, which select_excel_column reads its
    // columns from.
    select_column_button->setEnabled(true);
    set_window_document(file.fileName());
    const Result<FolderCounts> counts = count_folder(env_, file.absolutePath().toStdString());
    if (!counts.ok()) throw std::runtime_error(counts.status().message());
    status_text.set(QStringLiteral("Excel file opened - %1 in folder - select column to process")
                        .arg(counted(counts->files, "file", "files")));
    warn_if_open_elsewhere(*chosen);
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error opening Excel file: ") + e.what());
    status_text.set(QStringLiteral("Error opening Excel file"));
  }
}

// Offers the open workbook's columns as a list and stores the one picked. An Excel file must have
// been opened first, because the columns are read from excel_choice.workbook.
void ParvelloApp::select_excel_column() {
  if (!excel_choice.workbook) {
    prompts_.show_message(MessageKind::warning, "Warning", "Please select an Excel file first");
    return;
  }
  try {
    const std::vector<ColumnInfo> columns = excel_choice.workbook->columns();
    if (columns.empty()) {
      prompts_.show_message(MessageKind::error, "Error", "No columns found in Excel file");
      return;
    }
    QStringList rows;
    for (const ColumnInfo& column : columns) rows << QString::fromStdString(column.display);
    const std::optional<int> choice = choose_column(root.get(), rows, icon_path, screen_size);
    // A dialog closed without a choice keeps the column picked before.
    if (!choice) return;

    // The choice is a row of the list, which was built in the order of columns, so it serves as an
    // index there. The value to store is column.index, the workbook's own number for the column,
    // and the two need not agree.
    const ColumnInfo& column = columns[static_cast<size_t>(*choice)];
    excel_choice.column = column.index;
    const QString letter = QString::fromStdString(column.letter);
    selected_column_var.set(QStringLiteral("Column %1: %2").arg(letter, QString::fromStdString(column.header)));
    status_text.set(QStringLiteral("Column %1 selected - ready to process").arg(letter));
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error selecting column: ") + e.what());
  }
}

// Asks for a folder on behalf of the current mode and passes it to choose_exhibit_folder. A
// document has to come first because its path decides where the chooser starts.
void ParvelloApp::browse_folder() {
  const QString mode = processing_mode.get();
  const std::optional<std::string>& document = mode == QLatin1String("word") ? word_choice.path : excel_choice.path;
  if (!document) {
    prompts_.show_message(MessageKind::warning, "Warning",
                          mode == QLatin1String("word") ? "Please select a Word document first"
                                                        : "Please select an Excel file first");
    return;
  }
  // The title follows the sub-mode in Word mode only; Excel mode has one title for all its
  // sub-modes.
  const std::string title = mode == QLatin1String("word")
                                ? (bates_submode() ? "Select Bates PDF Folder" : "Select Exhibit Folder")
                                : "Select Files Folder";
  const std::optional<std::string> folder = prompts_.choose_folder(title, folder_chooser_start(*document).toStdString());
  // Cancelling leaves the folder, the folder line and the status as they were.
  if (folder) choose_exhibit_folder(*folder);
}

// Stores the folder with the current mode's choice, so the Word and Excel folders are kept apart.
// The document is checked again here because this method can be called without going through
// browse_folder.
void ParvelloApp::choose_exhibit_folder(const std::string& folder) {
  const QString mode = processing_mode.get();
  const bool word = mode == QLatin1String("word");
  if (!(word ? word_choice.path : excel_choice.path)) {
    prompts_.show_message(MessageKind::warning, "Warning",
                          word ? "Please select a Word document first" : "Please select an Excel file first");
    return;
  }
  (word ? word_choice.folder : excel_choice.folder) = folder;
  // Saved for folder_chooser_start, which offers it next time if it lies below the document's
  // folder.
  remember_exhibit_folder(QString::fromStdString(folder));
  folder_path.set(QString::fromStdString(folder));
  update_folder_status(QString::fromStdString(folder), mode);
}

// Sets the exhibit folder without a dialog. For Excel this fills the folder that opening a
// workbook leaves unset; for Word it goes back to the folder set at opening after another one was
// picked.
void ParvelloApp::use_document_folder() {
  const QString mode = processing_mode.get();
  const std::optional<std::string>& chosen = mode == QLatin1String("word") ? word_choice.path : excel_choice.path;
  if (!chosen) {
    prompts_.show_message(MessageKind::warning, "Warning",
                          mode == QLatin1String("word") ? "Please select a Word document first"
                                                        : "Please select an Excel file first");
    return;
  }
  // The chosen document's folder (its working copy lies in a private one).
  const QString folder = folder_of(*chosen);
  (mode == QLatin1String("word") ? word_choice.folder : excel_choice.folder) = folder.toStdString();
  // The folder is not saved as the last exhibit folder, so the next chooser still goes by the one
  // picked by hand.
  folder_path.set(folder);
  update_folder_status(folder, mode);
}

// Counts the folder's files and words the status for one of three cases: Bates without a prefix,
// Bates with one, or exhibits. It changes nothing but the status line, so callers store the folder
// themselves before calling.
void ParvelloApp::update_folder_status(const QString& folder, const QString& mode) {
  const bool bates = (mode == QLatin1String("word") && word_submode_var.get() == QLatin1String("bates")) ||
                     (mode == QLatin1String("excel") && excel_submode_var.get() == QLatin1String("bates"));
  // Trimmed, so a prefix of spaces alone counts as none and the user is asked to enter one.
  // Outside Bates mode it stays empty, whatever the prefix field holds.
  const QString prefix = bates ? bates_prefix_var.get().trimmed() : QString();
  const Result<FolderCounts> counts = count_folder(env_, folder.toStdString(), prefix.toStdString());
  // A folder that cannot be read is reported in the status line only, without a message box.
  if (!counts.ok()) {
    status_text.set(QStringLiteral("Error reading folder: %1").arg(QString::fromStdString(counts.status().message())));
    return;
  }
  const QString total = counted(counts->files, "total file", "total files");
  if (bates && prefix.isEmpty()) {
    status_text.set(QStringLiteral("Folder selected - enter Bates prefix (%1)").arg(total));
  } else if (bates) {
    // All three values go into one arg call, which fills the places in a single pass. With chained
    // calls, a typed prefix containing "%1" would be taken for a place and overwritten by the
    // total.
    status_text.set(QStringLiteral("Folder selected - %1 found with prefix '%2' (%3)")
                        .arg(counted(counts->bates_pdfs, "Bates PDF", "Bates PDFs"), prefix, total));
  } else {
    status_text.set(QStringLiteral("Folder selected - %1 found (%2)")
                        .arg(counted(counts->exhibit_files, "exhibit file", "exhibit files"), total));
  }
}

}  // namespace parvello

// Desktop habits of the main window: a document dropped anywhere on it is
// chosen as if through Step 1's chooser (in Word or Excel mode by its kind),
// a folder dropped on Step 2 is chosen as the exhibit folder, and a document
// that another program holds open is said to be so.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QUrl>

#include "ui/lock_files.h"
#include "ui/parvello_app.h"
#include "ui/user_prompts.h"

namespace parvello {

namespace {

// Keeps the order of the drag and leaves out URLs that are not local files, so a dragged web link
// gives an empty list and the handlers below ignore it.
QStringList local_paths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

// Only the text after the last dot counts, in any case: "Brief.v2.DOCX" has the suffix "docx".
bool is_word_document(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("docx") || suffix == QLatin1String("doc");
}

bool is_workbook(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls") || suffix == QLatin1String("xlsm");
}

}  // namespace

// Any local path is accepted here, whatever its kind. The kind is judged on the drop, where a
// message can explain a refusal.
void RootWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!local_paths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Uses the same test as dragEnterEvent, so the answer does not change while the pointer moves.
void RootWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!local_paths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void RootWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = local_paths(event->mimeData());
  // on_drop may be unset, and calling an empty std::function would throw.
  if (paths.isEmpty() || !on_drop) return;
  if (on_drop(paths, event->position().toPoint())) event->acceptProposedAction();
}

// Only the first path is used, and the list must not be empty. Returns true when the drop was
// taken as a folder or a document; a refused document gets a message, a folder outside Step 2 does
// not.
bool ParvelloApp::drop_paths(const QStringList& paths, QPoint position) {
  const QString& path = paths.first();
  const QFileInfo info(path);
  if (info.isDir()) {
    // The position is in the root window's coordinates and rect() in the frame's own. With the
    // frame at (20, 300), a drop at (50, 340) is tested as (30, 40).
    const QPoint in_step2 = step2_frame->mapFrom(root.get(), position);
    if (!step2_frame->rect().contains(in_step2)) return false;
    choose_exhibit_folder(info.absoluteFilePath().toStdString());
    return true;
  }
  const QString mode = is_word_document(path) ? QStringLiteral("word") : is_workbook(path) ? QStringLiteral("excel") : QString();
  if (mode.isEmpty()) {
    prompts_.show_message(MessageKind::error, "Error",
                          "Not a Word document or Excel workbook: " + info.fileName().toStdString());
    return false;
  }
  // The mode is switched before the document is chosen, so the choice is made in the mode it
  // belongs to. When the mode already fits, on_mode_changed is not run again.
  if (processing_mode.get() != mode) {
    processing_mode.set(mode);
    on_mode_changed();
  }
  if (mode == QLatin1String("word")) {
    choose_word_document(info.absoluteFilePath().toStdString());
  } else {
    choose_excel_file(info.absoluteFilePath().toStdString());
  }
  return true;
}

// Only warns: it returns nothing, so the caller goes on with the document either way. Without a
// lock file it is silent.
void ParvelloApp::warn_if_open_elsewhere(const std::string& document) {
  const std::optional<std::string> lock = lock_file_of(document);
  if (!lock) return;
  const std::string name = QFileInfo(QString::fromStdString(document)).fileName().toStdString();
  prompts_.show_message(MessageKind::warning, "Document Open Elsewhere",
                        name + " is open in another program (" + QFileInfo(QString::fromStdString(*lock)).fileName().toStdString() +
                            " lies beside it). Changes not yet saved there will not be in the outputs; save it "
                            "there first, or close it.");
}

}  // namespace parvello

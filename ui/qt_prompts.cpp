/*
 * Turns each question into a blocking Qt dialog and its answer back into standard strings. The
 * choosers give a path with native separators, or nothing when the user cancels; the message boxes
 * return once they are dismissed. Each dialog is parented to whichever window is asking at that
 * moment, and no state is kept between calls.
 */
#include "ui/qt_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "ui/theme.h"

namespace parvello {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The window that asked: the active window, or the modal one.
QWidget* asking_window() {
  // The modal window comes first so that a question raised from inside a dialog belongs to that
  // dialog, not to the window behind it. With no active window either, the result is null and the
  // new dialog has no parent.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Qt reports a cancelled chooser as an empty path, and writes paths with forward slashes on every
// platform; on Windows "C:/a/b.docx" becomes "C:\a\b.docx" here.
std::optional<std::string> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

QString filter_text(const std::vector<FileFilter>& filters) {
  QStringList parts;
  // Both values go in through one arg() call, so a "%2" inside a label is not taken for a
  // placeholder.
  for (const FileFilter& filter : filters) parts << QStringLiteral("%1 (%2)").arg(q(filter.label), q(filter.patterns));
  return parts.join(QStringLiteral(";;"));
}

std::optional<std::string> QtPrompts::open_file(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& initial_dir) {
  return chosen(QFileDialog::getOpenFileName(asking_window(), q(title), q(initial_dir), filter_text(filters)));
}

std::optional<std::string> QtPrompts::save_file(const std::string& title, const std::string& default_extension,
                                                const std::vector<FileFilter>& filters, const std::string& initial_dir,
                                                const std::string& initial_file) {
  // Built by hand because the static save chooser has no way to set a default suffix.
  QFileDialog dialog(asking_window(), q(title), q(initial_dir), filter_text(filters));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QString extension = q(default_extension);
  // ".docx" becomes "docx". Qt adds the suffix to a name typed without one, so "Brief" is returned
  // as "Brief.docx".
  if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
  dialog.setDefaultSuffix(extension);
  if (!initial_file.empty()) dialog.selectFile(q(initial_file));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosen(dialog.selectedFiles().first());
}

std::optional<std::string> QtPrompts::choose_folder(const std::string& title, const std::string& initial_dir) {
  return chosen(QFileDialog::getExistingDirectory(asking_window(), q(title), q(initial_dir)));
}

namespace {

QMessageBox::Icon icon_of(MessageKind kind) {
  if (kind == MessageKind::warning) return QMessageBox::Warning;
  if (kind == MessageKind::error) return QMessageBox::Critical;
  return QMessageBox::Information;
}

}  // namespace

void QtPrompts::show_message(MessageKind kind, const std::string& title, const std::string& text) {
  QMessageBox box(icon_of(kind), q(title), q(text), QMessageBox::Ok, asking_window());
  box.exec();
}

bool QtPrompts::show_message_offering(const OfferingMessage& message) {
  QMessageBox box(icon_of(message.kind), q(message.title), q(message.text), QMessageBox::Ok, asking_window());
  box.setObjectName(QStringLiteral("offeringMessage"));
  if (!message.attention.empty()) {
    box.setInformativeText(q(attention_text(message.attention)));
    // This is the name Qt gives its own label, which exists only once the informative text is set.
    // If the lookup finds nothing, the text still shows, unstyled.
    if (auto* attention = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      set_style(attention, QStringLiteral("warning"));
    }
  }
  QPushButton* offered = box.addButton(q(message.offer), QMessageBox::ActionRole);
  if (message.offer_is_default) {
    box.setDefaultButton(offered);
  } else {
    box.setDefaultButton(QMessageBox::Ok);
  }
  // Closing the box or pressing Escape declines the offer, as OK does.
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  // The buttons are compared because exec() returns no meaningful code for a custom button.
  return box.clickedButton() == offered;
}

}  // namespace parvello

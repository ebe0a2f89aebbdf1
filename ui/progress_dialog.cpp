/*
 * Puts a small modal window on screen from its constructor and keeps it painted while a run
 * occupies the GUI thread. Progress reports write the bar and labels, then pump the event loop
 * themselves. Measured and busy steps share one bar and switch its range back and forth. The
 * dialog is held through a QPointer that turns null on deletion, and the operations check it, so a
 * report that comes after close() does nothing.
 */
#include "ui/progress_dialog.h"

#include <QCoreApplication>

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QScreen>

#include "core/trace.h"
#include "ui/app_icon.h"
#include "ui/layout_helpers.h"
#include "ui/sizing.h"
#include "ui/striped_progress_bar.h"
#include "ui/theme.h"

namespace parvello {

namespace {

// A dialog that stays open until its owner closes it: neither the window
// manager's close button nor Escape ends it.
class PinnedDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // QDialog sends Escape here, and its own version would hide the window.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

const int kWidth = 500;
const int kHeight = 150;

}  // namespace

ProgressDialog::ProgressDialog(QWidget* owner, const QString& title) : parent(owner) {
  dialog = new PinnedDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
  dialog->setObjectName(QStringLiteral("progressDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowTitle(title);
  if (std::optional<QString> icon = find_icon_file()) {
    dialog->setWindowIcon(QIcon(*icon));
  } else {
    trace("Progress window icon not found; using the default icon");
  }
  // Pumping events during a run also delivers clicks; application modality keeps them from the
  // main window's widgets, so a second run cannot be started there.
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setFixedSize(kWidth, kHeight);

  auto* layout = make_stack(dialog, 20, 20, 20, 20);
  title_label = make_label(dialog, title, theme_font(QStringLiteral("Helvetica"), 12, true));
  layout->addWidget(title_label);
  layout->addSpacing(10);
  status_label = make_label(dialog, QStringLiteral("Initializing..."), theme_font(QStringLiteral("Helvetica"), 10));
  layout->addWidget(status_label);
  layout->addSpacing(10);
  progress_bar = new StripedProgressBar(QStringLiteral("success-striped"), dialog);
  progress_bar->setRange(0, 100);
  progress_bar->setValue(0);
  progress_bar->setFixedWidth(400);
  layout->addWidget(progress_bar, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  percent_label = make_label(dialog, QStringLiteral("0%"), theme_font(QStringLiteral("Helvetica"), 9),
                             QStringLiteral("secondary"));
  layout->addWidget(percent_label, 0, Qt::AlignHCenter);
  layout->addStretch(1);

  // Centred over the main window and kept on the screen.
  QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  const QSize screen_size = screen ? screen->size() : QSize(kWidth, kHeight);
  QPoint position = centred_on_screen(screen_size, {kWidth, kHeight});
  if (owner) position = centred_over(owner->pos(), owner->size(), {kWidth, kHeight}, screen_size);
  dialog->move(position);

  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  // Lets the window paint before the constructor returns and the run takes over the thread.
  QCoreApplication::processEvents();
}

ProgressDialog::~ProgressDialog() { close(); }

void ProgressDialog::update_progress(int percent, const std::string& status_text) {
  try {
    if (!dialog) return;
    // After show_busy() the range is 0 to 0, so the slide is stopped and 0 to 100 restored before
    // the value goes in: a report of 90 then reads "90%" on the usual scale.
    progress_bar->stop();
    progress_bar->setRange(0, 100);
    progress_bar->setValue(percent);
    status_label->setText(QString::fromStdString(status_text));
    percent_label->setText(QStringLiteral("%1%").arg(percent));
    QCoreApplication::processEvents();
  } catch (...) {
  }
}

void ProgressDialog::show_busy(const std::string& status_text) {
  try {
    if (!dialog) return;
    progress_bar->setRange(0, 0);
    progress_bar->start();
    status_label->setText(QString::fromStdString(status_text));
    percent_label->clear();
    QCoreApplication::processEvents();
  } catch (...) {
  }
}

void ProgressDialog::hide_temporarily() {
  try {
    // Hidden, not deleted: reports that arrive meanwhile still reach the widgets, and show_again()
    // brings back the latest values.
    if (dialog) dialog->hide();
  } catch (...) {
  }
}

void ProgressDialog::show_again() {
  try {
    if (!dialog) return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  } catch (...) {
  }
}

void ProgressDialog::update(int percent, const std::string& status) { update_progress(percent, status); }

void ProgressDialog::busy(const std::string& status) { show_busy(status); }

void ProgressDialog::close() {
  try {
    // The labels and the bar go with the dialog as its children, so their plain pointers are valid
    // only while it is non-null. A second call, such as the destructor's after an explicit close,
    // deletes null and does nothing.
    delete dialog.data();
  } catch (...) {
  }
}

}  // namespace parvello

// ProgressDialog: the modal progress window of a Word run.
//
// It is shown at once, centred over the main window, always on top and
// holding the input grab; the window manager's close request does nothing.
// The save of the Word linker hides it while its file choosers are open, and
// shows the PDF export as a busy phase: a sliding bar without a percentage,
// since nobody can say how far LibreOffice has got.
// Every operation swallows its own failures: a progress window never stops
// a run.
#pragma once

#include <string>

#include <QPointer>
#include <QString>

#include "word/progress_reporter.h"

class QDialog;
class QLabel;
class QWidget;

namespace parvello {

class StripedProgressBar;

class ProgressDialog : public word::ProgressReporter {
 public:
  ProgressDialog(QWidget* parent, const QString& title);
  ~ProgressDialog() override;

  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

  void update_progress(int percent, const std::string& status_text) override;
  void hide_temporarily() override;
  void show_again() override;
  void show_busy(const std::string& status_text) override;
  void close();

  QWidget* parent;
  QPointer<QDialog> dialog;
  QLabel* title_label = nullptr;
  QLabel* status_label = nullptr;
  StripedProgressBar* progress_bar = nullptr;
  QLabel* percent_label = nullptr;
};

}  // namespace parvello

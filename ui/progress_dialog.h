// ProgressDialog: the modal progress window of a Word run.
//
// It is shown at once, centred over the main window, always on top and
// holding the input grab; the window manager's close request does nothing.
// The run hides it while its save choosers are open, and shows the PDF
// export as a busy phase: a sliding bar without a percentage,
// since nobody can say how far LibreOffice has got.
// Every operation swallows its own failures: a progress window never stops
// a run.
#pragma once

#include <string>

#include <QPointer>
#include <QString>

#include "ui/progress_display.h"

class QDialog;
class QLabel;
class QWidget;

namespace parvello {

class StripedProgressBar;

class ProgressDialog : public ProgressDisplay {
 public:
  ProgressDialog(QWidget* parent, const QString& title);
  ~ProgressDialog() override;

  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

  void update_progress(int percent, const std::string& status_text);
  // A step whose length cannot be measured: a sliding bar, no percentage.
  void show_busy(const std::string& status_text);
  void hide_temporarily() override;
  void show_again() override;
  void close();

  // What a run reports: its steps, shown as they come, the window repainted
  // at once.
  void update(int percent, const std::string& status) override;
  void busy(const std::string& status) override;

  QWidget* parent;
  QPointer<QDialog> dialog;
  QLabel* title_label = nullptr;
  QLabel* status_label = nullptr;
  StripedProgressBar* progress_bar = nullptr;
  QLabel* percent_label = nullptr;
};

}  // namespace parvello

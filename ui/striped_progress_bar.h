// StripedProgressBar: the theme's "-striped" progress bar.
//
// Determinate bars fill with the colour of their style, crossed by lighter
// diagonal stripes of a fixed pixel width. A bar whose range is 0..0 is
// indeterminate: while it runs, a striped block slides to and fro.
#pragma once

#include <QProgressBar>

class QTimer;

namespace parvello {

class StripedProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  StripedProgressBar(const QString& style_name, QWidget* parent = nullptr);

  // The sliding block of an indeterminate bar.
  void start();
  void stop();
  bool running() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* animation_;
  int step_ = 0;
};

}  // namespace parvello

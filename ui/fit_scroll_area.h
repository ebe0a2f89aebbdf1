// FitScrollArea: a scroll area whose content fills the visible height and
// scrolls only when the area is shorter than the content's minimum.
//
// QScrollArea's own resizing follows the content's preferred height whenever
// the content holds wrapped text, so it would scroll instead of letting a
// stretchable part of the content give up height first.
#pragma once

#include <QScrollArea>

namespace parvello {

class FitScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit FitScrollArea(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit_content();
};

}  // namespace parvello

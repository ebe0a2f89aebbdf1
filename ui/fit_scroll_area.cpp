/*
 * Sizes the content by hand, with QScrollArea's own resizing switched off. fit_content runs on
 * each resize of the area and on each layout request of the content, which it hears of through the
 * event filter it installs itself.
 */
#include "ui/fit_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace parvello {

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void FitScrollArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fit_content();
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // The content's minimum changes when parts of it are shown or hidden.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) fit_content();
  return QScrollArea::eventFilter(watched, event);
}

void FitScrollArea::fit_content() {
  QWidget* content = widget();
  if (!content) return;
  // This runs many times for the same content; removing the filter first keeps it installed once.
  content->removeEventFilter(this);
  content->installEventFilter(this);
  const QSize minimum = content->minimumSizeHint().expandedTo(content->minimumSize());
  // The size without scroll bars, so the result does not depend on whether they show now.
  const QSize visible = maximumViewportSize();
  int width = qMax(visible.width(), minimum.width());
  // A vertical scroll bar takes its width from the content.
  if (minimum.height() > visible.height()) {
    // With 600 visible, a bar of 15 and a minimum of 400 the width is 585; a minimum of 590 wins
    // and scrolls sideways.
    width = qMax(visible.width() - verticalScrollBar()->sizeHint().width(), minimum.width());
  }
  content->resize(width, qMax(visible.height(), minimum.height()));
}

}  // namespace parvello

/*
 * Draws a checkable button as a rounded track with a sliding knob and its text to the right. The
 * size hint and the painting both rely on track_size() and kGap, so the text fits the space asked
 * for. Checked state, enabled state and style are read at each paint, not stored here.
 */
#include "ui/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/theme.h"

namespace parvello {

namespace {
const int kGap = 8;  // between the switch and its text
}

ToggleSwitch::ToggleSwitch(const QString& text, const QString& style_name, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  set_style(this, style_name);
}

QSize ToggleSwitch::track_size() const {
  // A font 20 pixels high gives a track of 36 by 18. The floor of 14 keeps the knob, 6 less than
  // the track, at least 8 wide.
  const int height = qMax(14, fontMetrics().height() - 2);
  return {height * 2, height};
}

QSize ToggleSwitch::sizeHint() const {
  const QSize track = track_size();
  const int text_width = fontMetrics().horizontalAdvance(text());
  return {track.width() + kGap + text_width + 2, qMax(track.height(), fontMetrics().height()) + 4};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const QSize track = track_size();
  const QRectF track_rect(1, (height() - track.height()) / 2.0, track.width(), track.height());
  const qreal radius = track_rect.height() / 2.0;
  const QColor accent = style_color(style_of(this));
  const bool on = isChecked();
  const QColor border = isEnabled() ? (on ? accent : QColor(cosmo::border)) : QColor("#dee2e6");

  painter.setPen(QPen(border, 1.2));
  painter.setBrush(on ? (isEnabled() ? accent : accent.lighter(150)) : QColor(Qt::white));
  painter.drawRoundedRect(track_rect, radius, radius);

  const qreal knob = track_rect.height() - 6;
  // With that 36 by 18 track the rectangle spans x 1 to 37 and the knob is 12 wide, so it starts
  // at 22 when on and at 4 when off.
  const qreal knob_x = on ? track_rect.right() - 3 - knob : track_rect.left() + 3;
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? QColor(Qt::white) : QColor("#adb5bd"));
  painter.drawEllipse(QRectF(knob_x, track_rect.top() + 3, knob, knob));

  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const QRect text_rect(int(track_rect.right()) + kGap, 0, width() - int(track_rect.right()) - kGap, height());
  painter.drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace parvello

/*
 * Paints a rounded track, then the filled part over it, then lighter slanted bands clipped to that
 * part. The range decides the filled part: a block placed from step_ when minimum and maximum are
 * equal, otherwise a length in proportion to the value. The timer just advances step_ and asks for
 * a repaint, so start and stop matter only to the sliding block.
 */
#include "ui/striped_progress_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "ui/theme.h"

namespace parvello {

namespace {
const int kStripe = 10;       // stripe period in pixels
const int kBlockPercent = 25; // width of the indeterminate block
}  // namespace

StripedProgressBar::StripedProgressBar(const QString& style_name, QWidget* parent)
    : QProgressBar(parent), animation_(new QTimer(this)) {
  set_style(this, style_name);
  setTextVisible(false);
  animation_->setInterval(40);
  connect(animation_, &QTimer::timeout, this, [this] {
    // At 40 ms a step, the 200 steps of one trip right and back take 8 seconds.
    step_ = (step_ + 1) % 200;
    update();
  });
}

void StripedProgressBar::start() { animation_->start(); }
void StripedProgressBar::stop() { animation_->stop(); }
bool StripedProgressBar::running() const { return animation_->isActive(); }

QSize StripedProgressBar::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {QProgressBar::sizeHint().width(), 14 + margins.top() + margins.bottom()};
}

void StripedProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The contents margins are the space the layout asked for around the bar.
  const QRectF track = QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = qMin<qreal>(4, track.height() / 2);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#e9ecef"));
  painter.drawRoundedRect(track, radius, radius);

  QRectF filled;
  if (maximum() == minimum()) {
    // Indeterminate: a block that moves right over 100 steps and back.
    const int position = step_ < 100 ? step_ : 200 - step_;
    // On a 200-pixel track the block is 50 wide; step 150 gives position 50, which puts it 75
    // pixels from the left.
    const qreal block = track.width() * kBlockPercent / 100.0;
    filled = QRectF(track.left() + (track.width() - block) * position / 100.0, track.top(), block, track.height());
  } else {
    // The value can lie below the minimum, as it does after a reset, so the fraction is clamped
    // below.
    const qreal fraction = qreal(value() - minimum()) / (maximum() - minimum());
    filled = QRectF(track.left(), track.top(), track.width() * qBound<qreal>(0, fraction, 1), track.height());
  }
  if (filled.width() <= 0) return;

  QPainterPath chunk;
  chunk.addRoundedRect(filled, radius, radius);
  const QColor color = style_color(style_of(this));
  painter.setBrush(color);
  painter.drawPath(chunk);

  painter.setClipPath(chunk);
  painter.setBrush(color.lighter(125));
  const qreal h = track.height();
  // Each band leans right by the track's height, so the first starts that far to the left to cover
  // the top left corner. Bands and gaps are both kStripe wide.
  for (qreal x = track.left() - h; x < filled.right() + h; x += kStripe * 2) {
    QPolygonF stripe;
    stripe << QPointF(x, track.bottom()) << QPointF(x + kStripe, track.bottom()) << QPointF(x + kStripe + h, track.top())
           << QPointF(x + h, track.top());
    painter.drawPolygon(stripe);
  }
}

}  // namespace parvello

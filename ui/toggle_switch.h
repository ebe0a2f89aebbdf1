// ToggleSwitch: a check button drawn as a round switch, the theme's
// "-round-toggle" variant. The track takes the colour of the widget's
// colour style ("info-round-toggle" draws in the info colour) when on, and
// a grey outline when off; the text stands to the right of the switch.
#pragma once

#include <QAbstractButton>

namespace parvello {

class ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  ToggleSwitch(const QString& text, const QString& style_name, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  QSize track_size() const;
};

}  // namespace parvello

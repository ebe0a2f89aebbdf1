/*
 * Creates labels, buttons and box layouts that belong to the widget passed in, so callers use the
 * returned pointers without deleting them.
 */
#include "ui/layout_helpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/theme.h"

namespace parvello {

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QString& style) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  if (!style.isEmpty()) set_style(label, style);
  return label;
}

void set_wraplength(QLabel* label, int wraplength) {
  label->setWordWrap(true);
  label->setMaximumWidth(wraplength);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
}

QPushButton* make_button(QWidget* parent, const QString& text, const QString& style, int width_chars,
                         std::function<void()> on_click) {
  auto* button = new QPushButton(text, parent);
  set_style(button, style);
  set_width_in_chars(button, width_chars);
  button->setCursor(Qt::PointingHandCursor);
  // The button is also the context object, so the connection ends with it. The handler is called
  // unchecked: an empty on_click would throw on the first click.
  QObject::connect(button, &QPushButton::clicked, button, [handler = std::move(on_click)] { handler(); });
  return button;
}

QVBoxLayout* make_stack(QWidget* widget, int left, int top, int right, int bottom) {
  // Constructing the layout with the widget installs it there. A widget takes only one layout, so
  // this is called once per widget.
  auto* layout = new QVBoxLayout(widget);
  layout->setSpacing(0);
  layout->setContentsMargins(left, top, right, bottom);
  return layout;
}

QHBoxLayout* make_row(QWidget* widget, int left, int top, int right, int bottom) {
  auto* layout = new QHBoxLayout(widget);
  layout->setSpacing(0);
  layout->setContentsMargins(left, top, right, bottom);
  return layout;
}

}  // namespace parvello

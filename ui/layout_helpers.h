// Small helpers for building the windows: labels, buttons and boxes in the
// theme's fonts and styles, with explicit spacing (every layout starts with
// no spacing and no margins, and the gaps are added where the design puts
// them).
#pragma once

#include <functional>

#include <QFont>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace parvello {

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QString& style = QString());

// A label that wraps its lines at blanks to at most `wraplength` pixels.
void set_wraplength(QLabel* label, int wraplength);

QPushButton* make_button(QWidget* parent, const QString& text, const QString& style, int width_chars,
                         std::function<void()> on_click);

// A vertical or horizontal box on `widget` without spacing, with margins.
QVBoxLayout* make_stack(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0);
QHBoxLayout* make_row(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0);

}  // namespace parvello

/*
 * Gives the application its look: a palette, a default font and one style sheet built from a small
 * table of named colours. Widgets opt in to a colour through the "themeStyle" property, which
 * set_style writes, the style sheet's selectors match and style_of reads back. Code that paints
 * for itself turns that name into a colour with style_color. apply_theme installs the whole on the
 * application, while the font and width helpers serve single widgets.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace parvello {

namespace {

// One entry serves both the style sheet and style_color, so a name added to the table below works
// in both.
struct ColorStyle {
  const char* name;
  const char* color;
};

const ColorStyle kColorStyles[] = {
    {"primary", cosmo::primary}, {"secondary", cosmo::secondary}, {"success", cosmo::success},
    {"info", cosmo::info},       {"warning", cosmo::warning},     {"danger", cosmo::danger},
};

// The header band and accent bars of the main window share one blue.
const char* kHeaderBlue = "#0099FF";

// The factor is a percentage: 112 divides the colour's brightness by 1.12, and 100 would leave it
// unchanged. The result is text in the form "#rrggbb", ready for a style sheet.
QString darker(const char* color, int factor) { return QColor(color).darker(factor).name(); }

// Writes the same set of rules for each colour in the table. The names in the selectors, such as
// "primary", "primary-outline" and "primary.TFrame", must match what is passed to set_style, since
// an unknown name matches no rule here and raises no error.
QString color_styles_sheet() {
  QString sheet;
  for (const ColorStyle& s : kColorStyles) {
    const QString name = s.name;
    const QString c = s.color;
    const QString hover = darker(s.color, 112);
    const QString pressed = darker(s.color, 125);
    // Solid buttons.
    sheet += QStringLiteral(
                 "QPushButton[themeStyle=\"%1\"] { background-color: %2; border: 1px solid %2; color: #ffffff; }\n"
                 "QPushButton[themeStyle=\"%1\"]:hover { background-color: %3; border-color: %3; }\n"
                 "QPushButton[themeStyle=\"%1\"]:pressed { background-color: %4; border-color: %4; }\n")
                 .arg(name, c, hover, pressed);
    // Outlined buttons: the colour on the border and text, filled on hover.
    sheet += QStringLiteral(
                 "QPushButton[themeStyle=\"%1-outline\"] { background-color: transparent; border: 1px solid %2; color: %2; }\n"
                 "QPushButton[themeStyle=\"%1-outline\"]:hover { background-color: %2; color: #ffffff; }\n"
                 "QPushButton[themeStyle=\"%1-outline\"]:pressed { background-color: %3; border-color: %3; color: #ffffff; }\n")
                 .arg(name, c, pressed);
    // Labels take the colour as their text colour.
    sheet += QStringLiteral("QLabel[themeStyle=\"%1\"] { color: %2; }\n").arg(name, c);
    // Radio buttons: a ring in the colour when chosen.
    sheet += QStringLiteral(
                 "QRadioButton[themeStyle=\"%1\"]::indicator:checked { border: 1px solid %2; "
                 "background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, "
                 "stop:0 #ffffff, stop:0.38 #ffffff, stop:0.46 %2, stop:1 %2); }\n"
                 "QRadioButton[themeStyle=\"%1\"]::indicator:hover { border-color: %2; }\n")
                 .arg(name, c);
    // Frames in a colour style are filled with it.
    sheet += QStringLiteral("QFrame[themeStyle=\"%1.TFrame\"] { background-color: %2; border: none; }\n")
                 .arg(name, c);
  }
  return sheet;
}

}  // namespace

QString theme_style_sheet() {
  // The five colours are filled in by a single arg call, in the order %1 to %5, and a number may
  // occur many times. A new colour needs both a new number and an argument at the matching place.
  QString sheet = QStringLiteral(
      "QGroupBox { border: 1px solid %1; border-radius: 6px; margin-top: 0.7em; }\n"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px;"
      " padding: 0 5px; color: %2; font-weight: bold; }\n"
      "QPushButton { background-color: %3; border: 1px solid %3; color: #ffffff; border-radius: 4px;"
      " padding: 3px 12px; }\n"
      "QPushButton:disabled, QPushButton[themeStyle]:disabled { background-color: #e9ecef; border-color: %1;"
      " color: #adb5bd; }\n"
      "QPushButton:focus { outline: none; }\n"
      "QLineEdit { background-color: #ffffff; border: 1px solid %1; border-radius: 4px; padding: 2px 6px;"
      " selection-background-color: %3; }\n"
      "QLineEdit:focus { border-color: %3; }\n"
      "QLineEdit:disabled { background-color: #e9ecef; color: #868e96; }\n"
      "QRadioButton { spacing: 7px; }\n"
      "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px; border: 1px solid %1;"
      " background-color: #ffffff; }\n"
      "QListWidget { border: 1px solid %1; border-radius: 4px; padding: 2px; outline: none; }\n"
      "QListWidget::item { padding: 3px 6px; }\n"
      "QListWidget::item:selected { background-color: %3; color: #ffffff; }\n"
      "QTableView { border: 1px solid %1; border-radius: 4px; gridline-color: #e9ecef;"
      " selection-background-color: %3; selection-color: #ffffff; }\n"
      "QHeaderView::section { background-color: %4; color: %2; font-weight: bold; padding: 4px 6px;"
      " border: none; border-right: 1px solid %1; border-bottom: 1px solid %1; }\n"
      "QTabWidget::pane { border: 1px solid %1; border-radius: 4px; top: -1px; }\n"
      "QTabBar::tab { background-color: %4; border: 1px solid %1; border-bottom: none;"
      " border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 6px 14px; margin-right: 2px;"
      " color: %2; }\n"
      "QTabBar::tab:selected { background-color: #ffffff; color: %3; }\n"
      "QScrollBar:vertical { background: %4; width: 12px; margin: 0; border: none; }\n"
      "QScrollBar:horizontal { background: %4; height: 12px; margin: 0; border: none; }\n"
      "QScrollBar::handle { background: #c4cad0; border-radius: 4px; border: 2px solid %4; }\n"
      "QScrollBar::handle:vertical { min-height: 24px; }\n"
      "QScrollBar::handle:horizontal { min-width: 24px; }\n"
      "QScrollBar::handle:hover { background: #9aa2aa; }\n"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }\n"
      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
      "QFrame[themeStyle=\"HeaderOuter.TFrame\"] { background-color: %5; border: 1px solid %5; }\n"
      "QFrame[themeStyle=\"HeaderMiddle.TFrame\"], QFrame[themeStyle=\"HeaderInner.TFrame\"],"
      " QFrame[themeStyle=\"AccentTop.TFrame\"], QFrame[themeStyle=\"AccentBottom.TFrame\"]"
      " { background-color: %5; border: none; }\n")
                      .arg(cosmo::border, cosmo::secondary, cosmo::primary, cosmo::light, kHeaderBlue);
  // The order matters where two rules weigh the same, because the later one wins. A plain
  // "QPushButton:disabled" would lose to the coloured button rules appended here, which is why the
  // disabled rule above also names [themeStyle].
  return sheet + color_styles_sheet();
}

void apply_theme(QApplication& app) {
  // create returns null if the style is not available, and the platform's own style then stays.
  // The application takes ownership of the style it is given.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);

  // The palette colours whatever the style sheet has no rule for.
  QPalette palette;
  const QColor background(cosmo::background);
  const QColor foreground(cosmo::foreground);
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, foreground);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::AlternateBase, QColor(cosmo::light));
  palette.setColor(QPalette::Text, foreground);
  palette.setColor(QPalette::Button, QColor(cosmo::light));
  palette.setColor(QPalette::ButtonText, foreground);
  palette.setColor(QPalette::Highlight, QColor(cosmo::primary));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, QColor(cosmo::secondary));
  palette.setColor(QPalette::ToolTipText, Qt::white);
  // The calls above name no colour group and so set the disabled colours as well. These two must
  // come after them, or the grey would be overwritten.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#adb5bd"));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor("#adb5bd"));
  app.setPalette(palette);

  // This is the font of every widget that is not given one of its own.
  app.setFont(theme_font(QStringLiteral("Segoe UI"), 9));
  app.setStyleSheet(theme_style_sheet());
}

void set_style(QWidget* widget, const QString& style_name) {
  // The property name is the one used in the style sheet's selectors and in style_of, so all three
  // must change together.
  widget->setProperty("themeStyle", style_name);
  // A changed property needs a fresh polish for the style sheet to see it.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  // The repaint is also what makes a widget that reads style_of while painting, such as the
  // striped progress bar, pick up the new colour.
  widget->update();
}

// A widget that was never given a style yields an empty string, for which style_color returns the
// primary colour.
QString style_of(const QWidget* widget) { return widget->property("themeStyle").toString(); }

QColor style_color(const QString& style_name) {
  // Cuts the name at the first hyphen and then at the first dot, so "success-striped" gives
  // "success" and "info.TFrame" gives "info".
  const QString base = style_name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('.'), 0, 0);
  for (const ColorStyle& s : kColorStyles) {
    if (base == QLatin1String(s.name)) return QColor(s.color);
  }
  // A name outside the table, such as "HeaderOuter.TFrame", gets the primary colour.
  return QColor(cosmo::primary);
}

// Returns the named font if it is installed, and otherwise a list of substitutes chosen by the
// kind of font asked for. Qt tries the list from first to last, so the order is the order of
// preference. The font database needs a running application, so call this only once one exists.
QFont theme_font(const QString& family, int point_size, bool bold) {
  QFont font;
  QStringList families{family};
  if (!QFontDatabase::hasFamily(family)) {
    if (family == QLatin1String("Consolas")) {
      // Named monospace fonts first: fontconfig's generic "monospace" may
      // resolve to a font that Qt does not see as fixed-pitch.
      families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                  QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), QStringLiteral("monospace")};
      // The hint guides Qt's choice when none of the listed families is installed.
      font.setStyleHint(QFont::Monospace);
    } else if (family.contains(QLatin1String("Emoji"))) {
      // A monochrome symbol font first: the symbol then takes the label's
      // text colour, as it does where the named font is installed.
      families = {QStringLiteral("Symbola"), QStringLiteral("Noto Color Emoji"), QStringLiteral("emoji")};
    } else {
      // "Helvetica" and "Segoe UI": the platform's metric-compatible
      // Helvetica stand-in first, then any sans-serif.
      families = {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"),
                  QStringLiteral("sans-serif")};
      font.setStyleHint(QFont::SansSerif);
    }
  }
  font.setFamilies(families);
  font.setPointSize(point_size);
  font.setBold(bold);
  return font;
}

// Sets a minimum width from the width of the digit 0 in the widget's current font: 10 characters
// at 7 pixels each give 10 * 7 + 26 = 96. The width is measured once, so set the font first and
// call this again if it changes. The layout may still make the widget wider.
void set_width_in_chars(QWidget* widget, int chars) {
  const QFontMetrics metrics(widget->font());
  // Buttons and entries add their own padding and frame to the text width.
  const int frame = 26;
  widget->setMinimumWidth(chars * metrics.horizontalAdvance(QLatin1Char('0')) + frame);
}

}  // namespace parvello

// The theme layer: the light theme "cosmo" and its named styles.
//
// Widgets pick a look by name, the way the window's layout code describes
// them: a colour style ("primary", "secondary", "info", "success",
// "warning") with an optional variant ("-outline" for outlined buttons,
// "-round-toggle" for switches, "-striped" for progress bars), or a frame
// style such as "HeaderOuter.TFrame". The name is stored in the widget's
// dynamic property "themeStyle", and one application style sheet carries a
// selector for every name, so a widget changes its look by changing the name.
//
// Fonts are asked for by the family the layout names; where that family is
// not installed a family of the same kind stands in (sans-serif for
// "Helvetica" and "Segoe UI", monospace for "Consolas", a colour emoji font
// for "Segoe UI Emoji").
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace parvello {

// The Cosmo palette.
namespace cosmo {
inline constexpr const char* primary = "#2780e3";
inline constexpr const char* secondary = "#373a3c";
inline constexpr const char* success = "#3fb618";
inline constexpr const char* info = "#9954bb";
inline constexpr const char* warning = "#ff7518";
inline constexpr const char* danger = "#ff0039";
inline constexpr const char* light = "#f8f9fa";
inline constexpr const char* border = "#ced4da";
inline constexpr const char* background = "#ffffff";
inline constexpr const char* foreground = "#373a3c";
}  // namespace cosmo

// The name of the one theme this program has.
inline constexpr const char* theme_name = "cosmo";

// Applies the theme to the whole application: widget style, palette, style
// sheet and the default font.
void apply_theme(QApplication& app);

// The style sheet of the theme (every selector of every named style).
QString theme_style_sheet();

// Gives the widget a named style ("primary-outline", "HeaderInner.TFrame").
void set_style(QWidget* widget, const QString& style_name);
QString style_of(const QWidget* widget);

// The colour of a colour style or of a variant of it: "info-round-toggle"
// and "info" both give the info colour. Unknown names give the primary
// colour.
QColor style_color(const QString& style_name);

// A font of the named family, size in points, bold or regular; a family of
// the same kind when the named one is not installed.
QFont theme_font(const QString& family, int point_size, bool bold = false);

// Requests a width of `chars` average characters of the widget's font, the
// way buttons and entries are sized in the layout.
void set_width_in_chars(QWidget* widget, int chars);

}  // namespace parvello

// The column chooser: a modal list of the workbook's columns.
#pragma once

#include <optional>

#include <QSize>
#include <QStringList>

class QWidget;

namespace parvello {

// Shows one row per column (its display text), the first selected, and
// waits. "Select" with a selected row gives that row's index; "Cancel" and
// closing the window give nothing. The dialog is 400 x 300 pixels, centred on
// the screen.
std::optional<int> choose_column(QWidget* owner, const QStringList& rows, const std::optional<QString>& icon_path,
                                 QSize screen);

}  // namespace parvello

// The help window: a table of the link types each input produces and a
// read-only text about relative links, page citations, file names, saving
// Word documents as PDF and how linking works.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace parvello {

// 790 x 650 pixels centred on the screen, kept on it (a smaller screen puts
// it at 0).
QRect help_window_geometry(QSize screen);

// The help text and the terms shown in bold, in marking order.
QString help_text();
QStringList help_bold_terms();

}  // namespace parvello

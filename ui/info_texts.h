// The texts of the Information panel, one per mode and sub-mode.
#pragma once

#include <QString>

namespace parvello {

// Word mode uses the Word sub-mode; every other mode the Excel sub-mode. A
// sub-mode other than "exhibit" counts as Bates.
QString info_text(const QString& mode, const QString& word_submode, const QString& excel_submode);

}  // namespace parvello

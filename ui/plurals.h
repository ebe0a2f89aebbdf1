// Counts with their nouns in the right number: "1 file", "2 files".
#pragma once

#include <QString>

namespace parvello {

inline QString counted(long long count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

// "1 exhibit link", "3 Bates links".
inline QString links_text(long long count, bool bates) {
  return bates ? counted(count, "Bates link", "Bates links") : counted(count, "exhibit link", "exhibit links");
}

}  // namespace parvello

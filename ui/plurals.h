// Counts with their nouns in the right number: "1 file", "2 files".
#pragma once

#include <QString>

namespace parvello {

inline QString counted(long long count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

}  // namespace parvello

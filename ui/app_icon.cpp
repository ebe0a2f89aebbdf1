/*
 * Resolves the icon against the executable's own folder, not the working directory, and yields
 * nullopt unless a regular file is there.
 */
#include "ui/app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace parvello {

std::optional<QString> find_icon_file() {
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("images/icon.ico"));
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path;
}

}  // namespace parvello

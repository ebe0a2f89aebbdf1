#include "ui/folder_counts.h"

#include <filesystem>

#include "core/folder_listing.h"

namespace parvello {

int count_regular_files(const QString& folder) {
  const std::string path = folder.toStdString();
  int count = 0;
  for (const std::string& name : list_folder(path)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(join_path(path, name)), error)) ++count;
  }
  return count;
}

int count_entries(const std::vector<std::string>& entries, const std::function<bool(const QString&)>& accept) {
  int count = 0;
  for (const std::string& name : entries) {
    if (accept(QString::fromStdString(name))) ++count;
  }
  return count;
}

}  // namespace parvello

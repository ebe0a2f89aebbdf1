#include "ui/folder_counts.h"

#include <stdexcept>

#include "core/link_paths.h"

namespace parvello {

int count_regular_files(Env& env, const QString& folder) {
  const std::string path = folder.toStdString();
  Result<FolderListing> listed = env.list_folder(path);
  if (!listed.ok()) throw std::runtime_error(listed.status().message());
  int count = 0;
  for (const std::string& name : **listed) {
    if (env.kind_of(join_path(path, name)) == FileKind::regular) ++count;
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

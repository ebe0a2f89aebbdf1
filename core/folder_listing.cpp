#include "core/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace parvello {

std::vector<std::string> list_folder(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) throw std::runtime_error(folder + ": " + ec.message());
  std::vector<std::string> names;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  if (ec) throw std::runtime_error(folder + ": " + ec.message());
  std::sort(names.begin(), names.end());
  return names;
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char separator = static_cast<char>(fs::path::preferred_separator);
  char last = folder.back();
  if (last == separator || last == '/') return folder + name;
  return folder + separator + name;
}

}  // namespace parvello

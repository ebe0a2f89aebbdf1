/*
 * Builds the possible marker names for a document and returns the first that exists as a regular
 * file in its folder.
 */
#include "ui/lock_files.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace parvello {

std::optional<std::string> lock_file_of(const std::string& document) {
  const fs::path path(document);
  const std::string name = path.filename().string();
  std::vector<std::string> candidates = {".~lock." + name + "#", "~$" + name};
  // "Report.docx" leads to "~$eport.docx" here and "~$port.docx" below. The size tests keep at
  // least one character after "~$".
  if (name.size() > 1) candidates.push_back("~$" + name.substr(1));
  if (name.size() > 2) candidates.push_back("~$" + name.substr(2));
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    const fs::path lock = path.parent_path() / candidate;
    if (fs::is_regular_file(lock, ec)) return lock.string();
  }
  return std::nullopt;
}

}  // namespace parvello

/*
 * Counts a folder's files by kind from a single listing; a listing that fails is returned as its
 * status.
 */
#include "ui/folder_counts.h"

#include <vector>

#include "core/bates_production.h"
#include "core/exhibit_names.h"
#include "core/link_paths.h"

namespace parvello {

Result<FolderCounts> count_folder(Env& env, const std::string& folder, const std::string& bates_prefix) {
  Result<FolderListing> listed = env.list_folder(folder);
  if (!listed.ok()) return listed.status();
  std::vector<std::string> files;
  for (const std::string& name : **listed) {
    // Leaves out subfolders first, so all the counts rest on the same files.
    if (env.kind_of(join_path(folder, name)) == FileKind::regular) files.push_back(name);
  }
  FolderCounts counts;
  counts.files = static_cast<int>(files.size());
  for (const std::string& name : files) {
    if (parse_exhibit_name(name)) ++counts.exhibit_files;
  }
  // Without a prefix the Bates search is skipped and bates_pdfs keeps its initial value.
  if (!bates_prefix.empty()) counts.bates_pdfs = static_cast<int>(find_bates_pdfs(files, folder, bates_prefix).size());
  return counts;
}

}  // namespace parvello

// Folder listings: the one place where the recognition code touches the disk.
//
// A listing holds the names of all entries of one folder, files and
// sub-folders alike, in ascending name order (byte order of the UTF-8 names),
// so that every run resolves the same citation to the same file.
#pragma once

#include <string>
#include <vector>

namespace parvello {

// Throws std::runtime_error with the system's reason when the folder cannot
// be listed.
std::vector<std::string> list_folder(const std::string& folder);

// The folder joined with an entry name by the platform's separator.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace parvello

// Folder listings: the one place where the recognition code touches the disk.
//
// A listing holds the names of all entries of one folder, files and
// sub-folders alike, in ascending name order (byte order of the UTF-8 names),
// so that every run resolves the same citation to the same file.
//
// A scan asks for the same folder once per citation, so a listing is kept and
// handed out again while the folder is provably unchanged (its identity and
// its modification and change times); an entry added, removed or renamed is
// seen at the very next call.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace parvello {

using FolderListing = std::shared_ptr<const std::vector<std::string>>;

// Throws std::runtime_error with the system's reason when the folder cannot
// be listed.
std::vector<std::string> list_folder(const std::string& folder);

// The same listing without a copy, for callers that ask many times.
FolderListing list_folder_shared(const std::string& folder);

// Whether the path names a folder (or a link to one); false for anything else,
// including a path that does not exist.
bool is_folder(const std::string& path);

// The folder joined with an entry name by the platform's separator.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace parvello

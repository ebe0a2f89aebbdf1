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
//
// Those identities and times, a file's creation time and the time now come
// from one FileTimes: the disk and the system clock, or in tests a fake that
// makes time stand still or reports a folder as changed, so that no test has
// to wait for the clock to order file times.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parvello {

using FolderListing = std::shared_ptr<const std::vector<std::string>>;
using FileTime = std::chrono::system_clock::time_point;

// What tells a kept listing from a stale one: the folder's identity and the
// times its entries last changed.
struct FolderStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileTime modified;
  FileTime changed;

  bool operator==(const FolderStamp& other) const = default;
};

class FileTimes {
 public:
  virtual ~FileTimes() = default;
  // Nothing when `folder` is not a folder that can be read.
  virtual std::optional<FolderStamp> folder_stamp(const std::string& folder) const = 0;
  // When the file came into being: its birth time where the file system
  // keeps one, else its last modification; nothing when it cannot be read.
  virtual std::optional<FileTime> creation_time(const std::string& path) const = 0;
  virtual FileTime now() const = 0;
};

// The disk and the system clock.
const FileTimes& disk_file_times();

// Makes listings and file_creation_time ask `times` (nullptr: the disk
// again). `times` must outlive its use; tests set it for their duration.
void use_file_times(const FileTimes* times);

// creation_time of the FileTimes in use.
std::optional<FileTime> file_creation_time(const std::string& path);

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

// File times a test controls, so that no test waits for the clock to order
// file times. While it lives, folder listings and creation times ask it
// instead of the disk:
//   - a folder keeps its identity (device and inode) from the disk, but its
//     times change only when the test says so (folder_changed), long before
//     `now`, so a listing is kept until then;
//   - a file's creation time is the one set in `created`, else the disk's;
//   - the time now is `now`.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "core/folder_listing.h"

namespace parvello::testing {

class FakeFileTimes : public FileTimes {
 public:
  FakeFileTimes() { use_file_times(this); }
  ~FakeFileTimes() override { use_file_times(nullptr); }
  FakeFileTimes(const FakeFileTimes&) = delete;
  FakeFileTimes& operator=(const FakeFileTimes&) = delete;

  void folder_changed(const std::string& folder) { ++changes_[folder]; }

  std::map<std::string, FileTime> created;
  FileTime now_value = std::chrono::system_clock::now();

  std::optional<FolderStamp> folder_stamp(const std::string& folder) const override {
    std::optional<FolderStamp> stamp = disk_file_times().folder_stamp(folder);
    if (!stamp) return std::nullopt;
    const auto found = changes_.find(folder);
    stamp->modified = stamp->changed = FileTime(std::chrono::seconds(found == changes_.end() ? 0 : found->second));
    return stamp;
  }

  std::optional<FileTime> creation_time(const std::string& path) const override {
    const auto found = created.find(path);
    if (found != created.end()) return found->second;
    return disk_file_times().creation_time(path);
  }

  FileTime now() const override { return now_value; }

 private:
  std::map<std::string, int> changes_;
};

}  // namespace parvello::testing

#include "office/files/folder_listings.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// How long before the listing the folder's last change must lie for the
// listing to be kept: well over any file system's time stamp granularity.
constexpr std::chrono::seconds kSettleTime{2};

FileTime time_of(std::int64_t seconds, std::int64_t nanoseconds) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds(seconds) +
                                                                 std::chrono::nanoseconds(nanoseconds)));
}

Result<std::vector<std::string>> read_folder(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) return Status::io_error(folder + ": " + ec.message());
  std::vector<std::string> names;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  if (ec) return Status::io_error(folder + ": " + ec.message());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::optional<FolderStamp> disk_folder_stamp(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderStamp{info.st_dev, info.st_ino, time_of(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                     time_of(info.st_ctim.tv_sec, info.st_ctim.tv_nsec)};
}

Result<FolderListing> FolderListings::list(const std::string& folder) {
  // The stamp is taken before the listing: a change while listing shows in
  // the next stamp and so forces a fresh listing.
  std::lock_guard<std::mutex> guard(mutex_);
  const std::optional<FolderStamp> stamp = stamp_(folder);
  auto kept = kept_.find(folder);
  if (stamp && kept != kept_.end() && kept->second.stamp == *stamp) return kept->second.names;

  const FileTime listed_at = now_();
  Result<std::vector<std::string>> names = read_folder(folder);
  if (!names.ok()) return names.status();
  auto shared = std::make_shared<const std::vector<std::string>>(std::move(names).value());
  const bool settled =
      stamp && stamp->modified + kSettleTime <= listed_at && stamp->changed + kSettleTime <= listed_at;
  if (settled) {
    kept_[folder] = Kept{*stamp, shared};
  } else if (kept != kept_.end()) {
    kept_.erase(kept);
  }
  return FolderListing(shared);
}

}  // namespace parvello::office

#include "core/folder_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace parvello {

namespace {

// A kept listing is handed out again only while the folder has the same
// device and inode (not replaced) and the same modification and change times
// to the nanosecond (no entry added, removed or renamed). File systems stamp
// those times from a clock coarser than a nanosecond, so a change made in the
// same tick as an earlier one leaves the stamps as they were; a listing is
// therefore kept only when the folder's last change lies well before the
// moment the listing was taken.
constexpr std::chrono::seconds kSettleTime{2};

FileTime time_of(std::int64_t seconds, std::int64_t nanoseconds) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds(seconds) +
                                                                 std::chrono::nanoseconds(nanoseconds)));
}

class DiskFileTimes : public FileTimes {
 public:
  std::optional<FolderStamp> folder_stamp(const std::string& folder) const override {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderStamp{info.st_dev, info.st_ino, time_of(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                       time_of(info.st_ctim.tv_sec, info.st_ctim.tv_nsec)};
  }

  std::optional<FileTime> creation_time(const std::string& path) const override {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return std::nullopt;
    const struct statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return time_of(stamp.tv_sec, stamp.tv_nsec);
  }

  FileTime now() const override { return std::chrono::system_clock::now(); }
};

const FileTimes* times_in_use = nullptr;

const FileTimes& file_times() { return times_in_use != nullptr ? *times_in_use : disk_file_times(); }

struct CachedListing {
  FolderStamp stamp;
  FolderListing names;
};

std::map<std::string, CachedListing>& cache() {
  static std::map<std::string, CachedListing> listings;
  return listings;
}

std::vector<std::string> read_folder(const std::string& folder) {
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

}  // namespace

const FileTimes& disk_file_times() {
  static const DiskFileTimes disk;
  return disk;
}

void use_file_times(const FileTimes* times) { times_in_use = times; }

std::optional<FileTime> file_creation_time(const std::string& path) { return file_times().creation_time(path); }

FolderListing list_folder_shared(const std::string& folder) {
  // The stamp is taken before the listing: a change while listing shows in
  // the next stamp and so forces a fresh listing.
  const FileTimes& times = file_times();
  std::optional<FolderStamp> stamp = times.folder_stamp(folder);
  auto& listings = cache();
  auto cached = listings.find(folder);
  if (stamp && cached != listings.end() && cached->second.stamp == *stamp) return cached->second.names;

  const FileTime listed_at = times.now();
  auto names = std::make_shared<const std::vector<std::string>>(read_folder(folder));
  bool settled = stamp && stamp->modified + kSettleTime <= listed_at && stamp->changed + kSettleTime <= listed_at;
  if (settled) {
    listings[folder] = CachedListing{*stamp, names};
  } else if (cached != listings.end()) {
    listings.erase(cached);
  }
  return names;
}

std::vector<std::string> list_folder(const std::string& folder) { return *list_folder_shared(folder); }

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char separator = static_cast<char>(fs::path::preferred_separator);
  char last = folder.back();
  if (last == separator || last == '/') return folder + name;
  return folder + separator + name;
}

}  // namespace parvello

#include "core/folder_listing.h"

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

struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified {};
  struct timespec changed {};

  bool operator==(const FolderStamp& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

std::optional<FolderStamp> stamp_of(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderStamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

std::chrono::system_clock::time_point time_of(const struct timespec& t) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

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

FolderListing list_folder_shared(const std::string& folder) {
  // The stamp is taken before the listing: a change while listing shows in
  // the next stamp and so forces a fresh listing.
  std::optional<FolderStamp> stamp = stamp_of(folder);
  auto& listings = cache();
  auto cached = listings.find(folder);
  if (stamp && cached != listings.end() && cached->second.stamp == *stamp) return cached->second.names;

  auto listed_at = std::chrono::system_clock::now();
  auto names = std::make_shared<const std::vector<std::string>>(read_folder(folder));
  bool settled = stamp && time_of(stamp->modified) + kSettleTime <= listed_at &&
                 time_of(stamp->changed) + kSettleTime <= listed_at;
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

// Folder listings, kept while a folder provably has not changed.
//
// A scan asks for the exhibit folder once per citation, so the disk's Env
// keeps each folder's listing and hands it out again while the folder has
// the same device and inode (it was not replaced) and the same modification
// and change times to the nanosecond (no entry was added, removed or
// renamed). File systems stamp those times from a clock coarser than a
// nanosecond, so a change made in the same tick as an earlier one leaves
// the stamps as they were; a listing is therefore kept only when the
// folder's last change lies well before the moment it was listed.
//
// The stamps and the clock are handed in (the disk's and the system clock
// in the program), so that a test can report a folder as changed or make
// time stand still without waiting on the clock.
//
//   FolderListings::list(folder)   the names of its entries in ascending byte
//                                  order; io_error naming the folder when it
//                                  cannot be read
//   disk_folder_stamp(folder)      the disk's stamp; none for a path that is
//                                  no folder that can be read
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/env.h"

namespace parvello::office {

// What tells a kept listing from a stale one: the folder's identity and the
// times its entries last changed.
struct FolderStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileTime modified;
  FileTime changed;
  bool operator==(const FolderStamp& other) const = default;
};

std::optional<FolderStamp> disk_folder_stamp(const std::string& folder);

class FolderListings {
 public:
  using StampReader = std::function<std::optional<FolderStamp>(const std::string& folder)>;
  using Clock = std::function<FileTime()>;

  FolderListings(StampReader stamp, Clock now) : stamp_(std::move(stamp)), now_(std::move(now)) {}

  [[nodiscard]] Result<FolderListing> list(const std::string& folder);

 private:
  struct Kept {
    FolderStamp stamp;
    FolderListing names;
  };

  StampReader stamp_;
  Clock now_;
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

}  // namespace parvello::office

#include "office/files/system_env.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "office/files/atomic_file.h"
#include "office/files/private_folder.h"

namespace fs = std::filesystem;

namespace parvello::office {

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

struct FolderStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileTime modified;
  FileTime changed;
  bool operator==(const FolderStamp& other) const = default;
};

std::optional<FolderStamp> folder_stamp(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderStamp{info.st_dev, info.st_ino, time_of(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                     time_of(info.st_ctim.tv_sec, info.st_ctim.tv_nsec)};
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

// One lock file per output, named by the output's absolute path, in a folder
// of this user's that nobody else may write.
class FileLocks : public OutputLock {
 public:
  ~FileLocks() override {
    for (int fd : fds_) ::close(fd);
  }
  std::vector<int> fds_;
};

std::string lock_folder() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  return ((ec ? fs::path("/tmp") : base) / ("parvello-locks-" + std::to_string(::geteuid()))).string();
}

Result<int> lock_file_for(const std::string& folder, const std::string& output) {
  const std::string name = std::to_string(std::hash<std::string>{}(output)) + ".lock";
  const std::string path = folder + "/" + name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Status::io_error("Could not lock " + output + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Status::refused("another run is writing " + output);
    return Status::io_error("Could not lock " + output + ": " + std::strerror(error));
  }
  return fd;
}

class SystemEnv : public Env {
 public:
  Result<FolderListing> list_folder(const std::string& folder) override {
    // The stamp is taken before the listing: a change while listing shows in
    // the next stamp and so forces a fresh listing.
    std::lock_guard<std::mutex> guard(mutex_);
    const std::optional<FolderStamp> stamp = folder_stamp(folder);
    auto cached = listings_.find(folder);
    if (stamp && cached != listings_.end() && cached->second.stamp == *stamp) return cached->second.names;

    const FileTime listed_at = now();
    Result<std::vector<std::string>> names = read_folder(folder);
    if (!names.ok()) return names.status();
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(names).value());
    const bool settled =
        stamp && stamp->modified + kSettleTime <= listed_at && stamp->changed + kSettleTime <= listed_at;
    if (settled) {
      listings_[folder] = Cached{*stamp, shared};
    } else if (cached != listings_.end()) {
      listings_.erase(cached);
    }
    return FolderListing(shared);
  }

  FileKind kind_of(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileKind::missing;
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    if (S_ISDIR(info.st_mode)) return FileKind::folder;
    return FileKind::other;
  }

  std::optional<FileTime> creation_time(const std::string& path) override {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return std::nullopt;
    const struct statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return time_of(stamp.tv_sec, stamp.tv_nsec);
  }

  FileTime now() override { return std::chrono::system_clock::now(); }

  Status create_folders(const std::string& path) override {
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    if (ec) return Status::io_error("Could not create the folder " + path + ": " + ec.message());
    return Status();
  }

  Status write_file(const std::string& path, std::string_view bytes, Replace replace) override {
    Result<AtomicFile> file = AtomicFile::begin(path);
    if (!file.ok()) return file.status();
    if (Status appended = file->append(bytes); !appended.ok()) return appended;
    return replace == Replace::yes ? file->commit() : file->commit_as_new();
  }

  Result<std::unique_ptr<OutputFile>> begin_output(const std::string& target) override {
    Result<AtomicFile> file = AtomicFile::begin(target);
    if (!file.ok()) return file.status();
    return std::unique_ptr<OutputFile>(std::make_unique<Output>(std::move(file).value()));
  }

  Status publish(const std::string& from, const std::string& to, Replace replace) override {
    return replace == Replace::yes ? move_file(from, to) : move_to_new_file(from, to);
  }

  Status copy_file(const std::string& from, const std::string& to, Replace replace) override {
    return replace == Replace::yes ? copy_file_atomically(from, to) : copy_to_new_file(from, to);
  }

  Status rename_no_replace(const std::string& from, const std::string& to) override {
    return office::rename_no_replace(from, to);
  }

  Status remove_file(const std::string& path) override {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Status();
    return Status::io_error("Could not remove " + path + ": " + std::strerror(errno));
  }

  Result<PrivateFolder> make_private_folder(const std::string& purpose) override {
    Result<std::string> made = create_private_folder(purpose);
    if (!made.ok()) return made.status();
    return PrivateFolder(*this, std::move(made).value());
  }

  Status remove_private_folder(const std::string& path) override { return office::remove_private_folder(path); }

  Result<std::unique_ptr<OutputLock>> lock_outputs(const std::vector<std::string>& outputs) override {
    const std::string folder = lock_folder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Status::io_error("Could not create " + folder + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
      return Status::refused(folder + " is not a folder of this user's; no run can lock its outputs");
    }
    // In one order, so that two runs locking overlapping sets never wait on
    // each other in a circle.
    std::set<std::string> ordered;
    for (const std::string& output : outputs) ordered.insert(fs::absolute(output).lexically_normal().string());
    auto locks = std::make_unique<FileLocks>();
    for (const std::string& output : ordered) {
      Result<int> fd = lock_file_for(folder, output);
      if (!fd.ok()) return fd.status();
      locks->fds_.push_back(*fd);
    }
    return std::unique_ptr<OutputLock>(std::move(locks));
  }

 private:
  class Output : public OutputFile {
   public:
    explicit Output(AtomicFile file) : file_(std::move(file)) {}
    const std::string& target() const override { return file_.target(); }
    const std::string& temporary_path() const override { return file_.temporary_path(); }
    Status append(std::string_view bytes) override { return file_.append(bytes); }
    Status commit(Replace replace) override { return replace == Replace::yes ? file_.commit() : file_.commit_as_new(); }

   private:
    AtomicFile file_;
  };

  struct Cached {
    FolderStamp stamp;
    FolderListing names;
  };

  std::mutex mutex_;
  std::map<std::string, Cached> listings_;
};

}  // namespace

Env& system_env() {
  static SystemEnv* env = new SystemEnv();  // never destroyed: folders may be removed at exit
  return *env;
}

}  // namespace parvello::office

/*
 * Carries out the Env operations on the real file system and clock, through system calls and the
 * helpers for atomic files, new files, private folders and listings. Writing against other runs is
 * guarded by lock_outputs: each output path is normalised, hashed into the name of a lock file in
 * a folder of this user's, and locked with flock, and the object handed back holds the locks until
 * it is destroyed. One SystemEnv serves the whole process, so its folder listings are shared by
 * the callers of system_env.
 */
#include "office/files/system_env.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "office/files/atomic_file.h"
#include "office/files/new_file.h"
#include "office/files/folder_listings.h"
#include "office/files/private_folder.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// A transient copy is its user's alone, whoever may read the file it copies.
constexpr mode_t kPrivateFileMode = 0600;

// One lock file per output, named by the output's absolute path, in a folder
// of this user's that nobody else may write.
class FileLocks : public OutputLock {
 public:
  ~FileLocks() override {
    // Closing a descriptor gives up its flock. The lock file itself stays: if it were unlinked,
    // one run could hold the old file while another locks a new one of the same name.
    for (int fd : fds_) ::close(fd);
  }
  std::vector<int> fds_;
};

std::string lock_folder() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  // User id 1000 with /tmp as the temporary folder gives "/tmp/parvello-locks-1000". Runs exclude
  // each other only when they arrive at the same folder.
  return ((ec ? fs::path("/tmp") : base) / ("parvello-locks-" + std::to_string(::geteuid()))).string();
}

// FNV-1a, 64 bits: the same name for the same output in every build of the
// command line and the desktop program, which lock against each other.
std::uint64_t stable_hash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Unsigned, so that a byte above 127, as in a UTF-8 name, hashes alike whether or not plain char
  // is signed. The product wraps modulo 2^64.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

Result<int> lock_file_for(const std::string& folder, const std::string& output) {
  const std::string name = std::to_string(stable_hash(output)) + ".lock";
  const std::string path = folder + "/" + name;
  // No O_EXCL: a lock file left by an earlier run is opened again, since only the flock on it
  // counts, not its existence. O_CLOEXEC keeps the lock from living on in a program this process
  // starts.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Status::io_error("Could not lock " + output + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Status::refused("another run is writing " + output);
    return Status::io_error("Could not lock " + output + ": " + std::strerror(error));
  }
  return fd;
}

class SystemEnv : public Env {
 public:
  Result<FolderListing> list_folder(const std::string& folder) override { return listings_.list(folder); }

  FileKind kind_of(const std::string& path) override {
    struct stat info {};
    // Follows symbolic links, so a link counts as what it points to. Any failure reads as missing,
    // a dangling link or a folder that may not be searched included.
    if (::stat(path.c_str(), &info) != 0) return FileKind::missing;
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    if (S_ISDIR(info.st_mode)) return FileKind::folder;
    return FileKind::other;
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
    // Without office:: the name would find this member, which would call itself without end.
    return office::rename_no_replace(from, to);
  }

  Status remove_file(const std::string& path) override {
    // A file already gone counts as removed. A symbolic link is removed itself, not its target.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Status();
    return Status::io_error("Could not remove " + path + ": " + std::strerror(errno));
  }

  Result<std::string> write_file_at_free_name(const std::string& folder, const std::string& stem,
                                              const std::string& extension, std::string_view bytes) override {
    return office::write_file_at_free_name(folder, stem, extension, bytes, kPrivateFileMode);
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
    // EEXIST says only that something has the name. lstat does not follow a symbolic link, so a
    // link there is refused even when it leads to a folder of this user's.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
      return Status::refused(folder + " is not a folder of this user's; no run can lock its outputs");
    }
    // In one order, so that two runs locking overlapping sets never wait on
    // each other in a circle.
    std::set<std::string> ordered;
    // The set also drops duplicates: "/a/b.pdf" and "/a/./b.pdf" become one entry. Locked twice,
    // through two descriptors, the second flock would fail and the run would be refused by its own
    // lock.
    for (const std::string& output : outputs) ordered.insert(fs::absolute(output).lexically_normal().string());
    auto locks = std::make_unique<FileLocks>();
    for (const std::string& output : ordered) {
      Result<int> fd = lock_file_for(folder, output);
      // Leaving here destroys `locks`, which releases those already taken: a caller gets all the
      // locks or none.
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

  // The lambda keeps `this`, so the object must stay at its address; system_env makes it once and
  // never moves it.
  FolderListings listings_{disk_folder_stamp, [this] { return now(); }};
};

}  // namespace

Env& system_env() {
  static SystemEnv* env = new SystemEnv();  // never destroyed: folders may be removed at exit
  return *env;
}

}  // namespace parvello::office

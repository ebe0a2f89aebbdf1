/*
 * Writes, copies and moves files so that the last step is a rename onto the final name. An
 * AtomicFile goes from begin through its appends to a commit; until the commit succeeds its
 * destructor unlinks the temporary file, so the functions here can simply return on an error. Both
 * commits share finish, and the copies are built on AtomicFile too. The moves try a plain rename
 * first and fall back on a copy, after which the source is unlinked.
 */
#include "office/files/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// Bytes a copy reads and writes at a time.
constexpr std::size_t kCopyChunk = 1 << 16;

std::string system_error_text(int error) { return std::strerror(error); }

Status write_error(const std::string& path, int error) {
  return Status::io_error("Could not write " + path + ": " + system_error_text(error));
}

std::string folder_of(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  // A bare file name has no parent path; it lies in the current folder.
  return folder.empty() ? "." : folder;
}

// The rename of a finished file is only durable once its folder is synced
// too. A folder that cannot be synced loses nothing that is there now.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Gives the open file `fd` the owner, group and permissions of the file that
// `replaced` describes. The owner is kept where the system lets us (root
// may give a file away, a member of the group may keep the group); the
// permissions always.
Status take_attributes(int fd, const struct stat& replaced, const std::string& path) {
  struct stat own {};
  if (::fstat(fd, &own) != 0) return write_error(path, errno);
  if (own.st_uid != replaced.st_uid || own.st_gid != replaced.st_gid) {
    // If owner and group cannot be set together, the group alone is tried (-1 leaves the owner as
    // it is). A failure of that is accepted.
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
      ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
  }
  // This comes after the change of owner, which can clear the set-user-ID and set-group-ID bits.
  if (::fchmod(fd, replaced.st_mode & 07777) != 0) return write_error(path, errno);
  return Status();
}

// The regular file at `path`, or nothing (absent, a link, a folder, ...).
std::optional<struct stat> regular_file_at(const std::string& path) {
  struct stat info {};
  // lstat does not follow a link, so a link at the path yields nothing rather than the attributes
  // of the file it points to.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info;
}

// Streams the source into an AtomicFile for `to`. An early return destroys that object and with it
// the temporary file, so `to` is touched only by the commit at the end.
Status copy(const std::string& from, const std::string& to, bool replace) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return Status::io_error("Could not read " + from + ": " + system_error_text(errno));
  struct SourceCloser {
    int fd;
    ~SourceCloser() { ::close(fd); }
  } closer{source};
  struct stat info {};
  if (::fstat(source, &info) != 0) return Status::io_error("Could not read " + from + ": " + system_error_text(errno));

  Result<AtomicFile> file = AtomicFile::begin(to);
  if (!file.ok()) return file.status();
  // Matters only when the commit finds no regular file to replace; otherwise the replaced file's
  // permissions win. The mask drops the source's set-ID and sticky bits.
  file->set_new_file_mode(info.st_mode & 0777);
  std::string chunk(kCopyChunk, '\0');
  for (;;) {
    const ssize_t got = ::read(source, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Status::io_error("Could not read " + from + ": " + system_error_text(errno));
    if (got == 0) break;
    Status status = file->append(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    if (!status.ok()) return status;
  }
  // Set after the last append, since a later write would stamp the file with the current time
  // again.
  Status status = file->set_modification_time(info.st_mtim);
  if (!status.ok()) return status;
  return replace ? file->commit() : file->commit_as_new();
}

}  // namespace

Result<AtomicFile> AtomicFile::begin(const std::string& target) {
  const std::string folder = folder_of(target);
  // Created with the permissions of any new file, which we note, then closed
  // to the user alone while the bytes are written.
  Result<NewFile> file = NewFile::create_temporary(folder, fs::path(target).filename().string(), 0666);
  if (!file.ok()) return file.status().with_context("Could not write " + target);
  struct stat info {};
  // info holds what the system left of the requested 0666, for example 0644 under a umask of 022.
  // That mode is handed to the constructor below, and finish applies it when nothing is replaced.
  if (::fstat(file->fd(), &info) != 0 || ::fchmod(file->fd(), 0600) != 0) {
    // Saved first, because the unlink may overwrite errno.
    const int error = errno;
    ::unlink(file->path().c_str());
    return write_error(target, error);
  }
  return AtomicFile(target, std::move(file).value(), info.st_mode & 07777);
}

// Takes over the duty to unlink the temporary file. The source is marked as committed, and its
// optional is reset because a moved-from optional still holds a value; its destructor then leaves
// the file alone.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      file_(std::move(other.file_)),
      new_file_mode_(other.new_file_mode_),
      committed_(std::exchange(other.committed_, true)) {
  other.file_.reset();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is given up just as the destructor would do it, before its path is
    // overwritten.
    if (!committed_ && file_) ::unlink(file_->path().c_str());
    target_ = std::move(other.target_);
    file_ = std::move(other.file_);
    other.file_.reset();
    new_file_mode_ = other.new_file_mode_;
    committed_ = std::exchange(other.committed_, true);
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  // The path outlives the descriptor, so this also works when finish has closed the file and then
  // failed.
  if (!committed_ && file_) ::unlink(file_->path().c_str());
}

Status AtomicFile::append(std::string_view bytes) { return file_->write(bytes); }

Status AtomicFile::set_modification_time(const struct timespec& time) {
  // The first entry is the access time, which UTIME_OMIT leaves unchanged.
  const struct timespec times[2] = {{0, UTIME_OMIT}, time};
  if (::futimens(file_->fd(), times) != 0) return write_error(target_, errno);
  return Status();
}

Status AtomicFile::commit() { return finish(true); }

Status AtomicFile::commit_as_new() { return finish(false); }

// Closes the file, checks and syncs what now has its name, sets owner and permissions, and renames
// last. With this order the target's name never shows a file that still has the temporary
// permissions. A return before committed_ is set leaves the unlinking to the destructor.
Status AtomicFile::finish(bool replace) {
  const std::string temporary = file_->path();
  Status status = file_->close();
  if (!status.ok()) return status;
  // Opened again by name: a writer that was handed the path may have put a
  // file of its own there.
  const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return write_error(target_, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Status::io_error("Could not write " + target_ + ": the temporary file is not a regular file");
  }
  if (::fsync(fd) != 0) status = write_error(target_, errno);
  // Empty for commit_as_new, and also when the target is absent, a link or a folder; the file then
  // gets new_file_mode_ instead of inherited attributes.
  const std::optional<struct stat> replaced = replace ? regular_file_at(target_) : std::nullopt;
  if (status.ok() && replaced) status = take_attributes(fd, *replaced, target_);
  if (status.ok() && !replaced && ::fchmod(fd, new_file_mode_) != 0) status = write_error(target_, errno);
  ::close(fd);
  if (!status.ok()) return status;

  if (replace) {
    if (::rename(temporary.c_str(), target_.c_str()) != 0) return write_error(target_, errno);
  } else {
    status = rename_no_replace(temporary, target_);
    if (!status.ok()) return status.with_context("Could not write " + target_);
  }
  // The temporary name no longer belongs to this object, so the destructor must not unlink it.
  committed_ = true;
  sync_folder(folder_of(target_));
  return Status();
}

Status replace_file(const std::string& path, std::string_view bytes) {
  Result<AtomicFile> file = AtomicFile::begin(path);
  if (!file.ok()) return file.status();
  Status status = file->append(bytes);
  if (!status.ok()) return status;
  return file->commit();
}

Status copy_file_atomically(const std::string& from, const std::string& to) {
  return copy(from, to, true).with_context("Could not copy " + from + " to " + to);
}

Status copy_to_new_file(const std::string& from, const std::string& to) {
  return copy(from, to, false).with_context("Could not copy " + from + " to " + to);
}

// Syncs the source and gives it the attributes of the file it will replace while it still has its
// old name, so that the rename puts a finished file in place. O_NOFOLLOW makes the move fail when
// the source is a symbolic link.
Status move_file(const std::string& from, const std::string& to) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Status::io_error("Could not move " + from + ": " + system_error_text(errno));
  Status status;
  if (::fsync(fd) != 0) status = write_error(to, errno);
  const std::optional<struct stat> replaced = regular_file_at(to);
  if (status.ok() && replaced) status = take_attributes(fd, *replaced, to);
  ::close(fd);
  if (!status.ok()) return status;

  if (::rename(from.c_str(), to.c_str()) == 0) {
    sync_folder(folder_of(to));
    return Status();
  }
  // EXDEV means that the two paths lie on different file systems, which a rename cannot cross. The
  // source is unlinked only once the copy is in place.
  if (errno != EXDEV) return write_error(to, errno);
  status = copy_file_atomically(from, to);
  if (status.ok()) ::unlink(from.c_str());
  return status;
}

Status move_to_new_file(const std::string& from, const std::string& to) {
  Status renamed = rename_no_replace(from, to);
  if (renamed.ok()) {
    sync_folder(folder_of(to));
    return renamed;
  }
  // A taken name ends the move here; any other failure of the rename goes on to the copy.
  if (renamed.code() == Status::Code::refused) return Status::refused(to + " exists");
  // Across file systems: a copy that never replaces anything, then the
  // original goes.
  Status copied = copy_to_new_file(from, to);
  if (copied.ok()) ::unlink(from.c_str());
  return copied;
}

Status rename_no_replace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the test for an existing name and the rename one step in the kernel, so
  // no file can appear in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status();
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // File systems without the flag: a hard link fails when the name exists.
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) == 0) return Status();
      // The old name could not be removed, so the new link is taken back and `from` remains. errno
      // is saved before that second unlink.
      error = errno;
      ::unlink(to.c_str());
    } else {
      error = errno;
    }
  }
  // Callers tell a taken name from other failures by this code.
  if (error == EEXIST) return Status::refused(system_error_text(error));
  return Status::io_error(system_error_text(error));
}

Status check_may_replace(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return Status::io_error("Could not read " + path + ": " + system_error_text(errno));
  }
  if (::access(path.c_str(), W_OK) != 0) {
    return Status::refused("You may not change " + path + ": " + system_error_text(errno));
  }
  const std::string folder = folder_of(path);
  // Replacing a file creates and renames entries in its folder, which needs write and search
  // permission there, whatever the file's own permissions are.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return Status::refused("You may not change files in " + folder + ": " + system_error_text(errno));
  }
  // Root passes because take_attributes can then give the new file to the old owner.
  if (info.st_uid != ::geteuid() && ::geteuid() != 0) {
    return Status::refused(path + " belongs to another user; rewriting it would make it yours");
  }
  return Status();
}

}  // namespace parvello::office

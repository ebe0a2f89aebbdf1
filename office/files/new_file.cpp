/*
 * Creates files under names that were not in use and hands each out as an object that owns its
 * descriptor. Creation goes through NewFile::create, which reports a taken name as refused and
 * other failures as io_error; the loops over random and numbered names go on only after a refusal.
 * The object closes its descriptor but does not delete the file, so removing an unfinished one is
 * up to whoever created it.
 */
#include "office/files/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace parvello::office {

namespace {

// Random characters in a temporary name: 62^12 names, too many to plant in
// advance.
constexpr std::size_t kRandomCharacters = 12;
// A hint longer than this is cut, so that "." + hint + "." + random stays far
// below the 255 bytes a name may have.
constexpr std::size_t kMaxHintBytes = 100;
// Tries before giving up on finding an unused random name; a clash is
// already unlikely once.
constexpr int kTemporaryNameTries = 100;
// Numbered names tried by write_file_at_free_name before giving up.
constexpr int kFreeNameTries = 10000;

// O_EXCL makes the open fail with EEXIST when the name is taken, even by a dangling link, so an
// existing file is neither opened nor truncated.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

std::string system_error_text(int error) { return std::strerror(error); }

std::string random_characters() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[kRandomCharacters];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string out;
  // sizeof counts the terminating zero of the alphabet, hence the - 1.
  for (unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
  return out;
}

// The hint cut to kMaxHintBytes, never inside a UTF-8 sequence.
std::string_view shortened(std::string_view hint) {
  if (hint.size() <= kMaxHintBytes) return hint;
  // Moves back from a continuation byte (10xxxxxx) to the start of its character: one that fills
  // bytes 98 to 100 is dropped whole, leaving 98 bytes.
  std::size_t end = kMaxHintBytes;
  while (end > 0 && (static_cast<unsigned char>(hint[end]) & 0xC0) == 0x80) --end;
  return hint.substr(0, end);
}

std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// lstat looks at a link itself, so a dangling link also takes the name.
bool name_taken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

Result<NewFile> NewFile::create(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), kCreateFlags, mode);
  if (fd >= 0) return NewFile(path, fd);
  // Saved before the message is built, which may change errno.
  const int error = errno;
  const std::string message = "Could not create " + path + ": " + system_error_text(error);
  if (error == EEXIST) return Status::refused(message);
  return Status::io_error(message);
}

Result<NewFile> NewFile::create_temporary(const std::string& folder, std::string_view hint, mode_t mode) {
  const std::string prefix = "." + std::string(shortened(hint)) + ".";
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    Result<NewFile> file = create(join(folder, prefix + random_characters()), mode);
    if (file.ok() || file.status().code() != Status::Code::refused) return file;
  }
  return Status::io_error("Could not create a temporary file in " + folder + ": no unused name found");
}

// The source is left with -1, so only one object closes the descriptor.
NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status NewFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Status::io_error("Could not write " + path_ + ": " + system_error_text(errno));
    // A write may take fewer bytes than it was given; the next turn goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Status();
}

Status NewFile::sync() {
  if (::fsync(fd_) != 0) return Status::io_error("Could not write " + path_ + ": " + system_error_text(errno));
  return Status();
}

Status NewFile::close() {
  if (fd_ < 0) return Status();
  // fd_ is cleared whatever the result, because Linux releases the descriptor even when close
  // reports an error; closing it again could hit a file opened since. For the same reason EINTR
  // counts as closed.
  const int result = ::close(std::exchange(fd_, -1));
  if (result != 0 && errno != EINTR) {
    return Status::io_error("Could not write " + path_ + ": " + system_error_text(errno));
  }
  return Status();
}

// Only looks for a name and reserves nothing: with report.pdf taken it returns report_1.pdf, which
// another process may take before it is used. write_file_at_free_name instead creates the file as
// it tries each name.
std::string free_name(const std::string& folder, const std::string& stem, const std::string& extension) {
  std::string candidate = join(folder, stem + extension);
  for (int n = 1; name_taken(candidate); ++n) {
    candidate = join(folder, stem + "_" + std::to_string(n) + extension);
  }
  return candidate;
}

Result<std::string> write_file_at_free_name(const std::string& folder, const std::string& stem,
                                            const std::string& extension, std::string_view bytes, mode_t mode) {
  for (int n = 0; n < kFreeNameTries; ++n) {
    const std::string numbered = n == 0 ? stem : stem + "_" + std::to_string(n);
    const std::string path = join(folder, numbered + extension);
    Result<NewFile> file = NewFile::create(path, mode);
    if (!file.ok() && file.status().code() == Status::Code::refused) continue;
    if (!file.ok()) return file.status();
    Status status = file->write(bytes);
    if (status.ok()) status = file->sync();
    if (status.ok()) status = file->close();
    // The file was created by this call, so removing it after a failure cannot hit one that was
    // there before.
    if (!status.ok()) {
      ::unlink(path.c_str());
      return status;
    }
    return path;
  }
  return Status::io_error("Could not create a file named " + join(folder, stem + extension) +
                          ": every numbered name is taken");
}

}  // namespace parvello::office

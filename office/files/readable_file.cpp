#include "office/files/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace parvello::office {

namespace {

// Bytes read at a time once a file turns out longer than it was.
constexpr std::size_t kReadChunk = 1 << 16;

// The reason a stat or open failed, in the words of this module.
Status failure(int error) {
  if (error == ENOENT || error == ENOTDIR) return Status::not_found("the file does not exist");
  if (error == ENAMETOOLONG) return Status::io_error("the file name is too long for the file system");
  return Status::io_error(std::strerror(error));
}

// Why what `info` describes is not a regular file; ok when it is one.
Status kind_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return Status();
  if (S_ISDIR(info.st_mode)) return Status::io_error("it is a folder, not a file");
  return Status::io_error("not a regular file");
}

// Reads up to `limit` bytes from `offset` on.
Result<std::string> read_at(int fd, long long offset, std::size_t limit) {
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::pread(fd, bytes.data() + got, limit - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

Status check_regular_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failure(errno);
  return kind_of(info);
}

Result<ReadableFile> ReadableFile::open(const std::string& path) {
  if (Status kind = check_regular_file(path); !kind.ok()) return kind;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure(errno);
  ReadableFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(errno);
  if (Status kind = kind_of(info); !kind.ok()) return kind;
  // Reads of a regular file never wait anyway; the flag goes so that
  // whoever takes the descriptor over reads as from any file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.size_ = static_cast<long long>(info.st_size);
  return file;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::string> ReadableFile::read_head(std::size_t limit) { return read_at(fd_, 0, limit); }

Result<std::string> ReadableFile::read_all() {
  Result<std::string> bytes = read_at(fd_, 0, static_cast<std::size_t>(size_));
  if (!bytes.ok()) return bytes;
  // A file that grew since it was looked at is read to its end.
  for (;;) {
    Result<std::string> more = read_at(fd_, static_cast<long long>(bytes->size()), kReadChunk);
    if (!more.ok()) return more;
    if (more->empty()) return bytes;
    *bytes += *more;
  }
}

int ReadableFile::release() { return std::exchange(fd_, -1); }

Result<std::string> read_regular_file(const std::string& path) {
  Result<ReadableFile> file = ReadableFile::open(path);
  if (!file.ok()) return file.status();
  return file->read_all();
}

}  // namespace parvello::office

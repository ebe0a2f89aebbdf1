/*
 * Turns a path into the bytes of a regular file plus its identity, or into a Status whose message
 * names the path. read_pdf_bytes first asks file_identity about the path, then opens it and hands
 * the descriptor to read_open_file, which checks the file type again before read_all fills the
 * buffer.
 */
#include "office/pdf/pdf_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace parvello::office {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

FileIdentity identity_of(const struct stat& info) {
  // Seconds and nanoseconds join into one number: 1,700,000,000 s and 5 ns give
  // 1,700,000,000,000,000,005, which fits in 64 signed bits.
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanosPerSecond + info.st_mtim.tv_nsec};
}

Status unreadable(const std::string& path, int error) {
  if (error == ENOENT) return Status::not_found("File does not exist: " + path);
  return Status::io_error("Could not read PDF " + path + ": " + std::strerror(error));
}

Status not_regular(const std::string& path) { return Status::corrupt("Could not read PDF " + path + ": not a regular file"); }

// Reads `size` bytes from `fd`; fewer when the file was cut short meanwhile.
Result<std::string> read_all(int fd, std::size_t size, const std::string& path) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, bytes.data() + done, size - done);
    // A signal came before any byte arrived; the same read is tried again at the same offset.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return unreadable(path, errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Drops the zero filler after an early end: of 1000 bytes expected, 600 read and then 0 leave a
  // string of 600.
  bytes.resize(done);
  return bytes;
}

Result<PdfBytes> read_open_file(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return unreadable(path, errno);
  if (!S_ISREG(info.st_mode)) return not_regular(path);
  if (info.st_size == 0) return Status::corrupt("Could not read PDF " + path + ": the file is empty");
  Result<std::string> bytes = read_all(fd, static_cast<std::size_t>(info.st_size), path);
  if (!bytes.ok()) return bytes.status();
  return PdfBytes{path, identity_of(info), std::move(*bytes)};
}

}  // namespace

Result<FileIdentity> file_identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return unreadable(path, errno);
  if (!S_ISREG(info.st_mode)) return not_regular(path);
  return identity_of(info);
}

Result<PdfBytes> read_pdf_bytes(const std::string& path) {
  // Looked at before it is opened; O_NONBLOCK as well, should a FIFO be put
  // at the path in between: the open then returns at once and fstat refuses it.
  if (Result<FileIdentity> first_look = file_identity(path); !first_look.ok()) return first_look.status();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return unreadable(path, errno);
  // The result is held, not returned at once, so that the descriptor is closed after success and
  // failure alike.
  Result<PdfBytes> read = read_open_file(fd, path);
  ::close(fd);
  return read;
}

}  // namespace parvello::office

/*
 * Reads a regular file whole into memory, up to a size limit. The path is looked at before the
 * open and the open descriptor once more, so the type and size that count are those of the file
 * actually read.
 */
#include "record/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace parvello::record {

namespace {

Status failure(const std::string& path, int error) {
  if (error == ENOENT) return Status::not_found("File does not exist: " + path);
  return Status::io_error(path + ": " + std::strerror(error));
}

Result<std::string> read_open_file(int fd, const std::string& path, std::size_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(path, errno);
  if (!S_ISREG(info.st_mode)) return Status::invalid_argument(path + " is not a regular file");
  // A file of exactly limit bytes passes. The check comes before the buffer is allocated, so the
  // limit bounds the memory too.
  if (static_cast<std::size_t>(info.st_size) > limit) {
    return Status::invalid_argument(path + " is larger than " + std::to_string(limit) + " bytes");
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  // read may return fewer bytes than asked for, so the loop goes on from done up to the size fstat
  // gave; bytes appended later are not read.
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(path, errno);
    if (got == 0) break;  // cut short meanwhile
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

Result<std::string> read_small_file(const std::string& path, std::size_t limit) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failure(path, errno);
  if (!S_ISREG(info.st_mode)) return Status::invalid_argument(path + " is not a regular file");
  // O_NONBLOCK: should a FIFO take the file's place after the look, the open
  // returns at once and fstat refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure(path, errno);
  // Failures inside read_open_file return to this point too, so the descriptor is closed once
  // either way.
  Result<std::string> bytes = read_open_file(fd, path, limit);
  ::close(fd);
  return bytes;
}

}  // namespace parvello::record

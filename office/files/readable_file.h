// Reading a file: only a regular file is ever opened for reading.
//
// Opening a FIFO waits until something writes to it, opening a device may
// block or act on the device, and reading either may never end. A path that
// a user, a folder or a link names is therefore looked at first (stat,
// following symbolic links), opened only when it is a regular file, with
// O_NONBLOCK so that a file swapped for a FIFO in between cannot make the
// open wait, and looked at again through the open descriptor (fstat).
//
// Messages are the reason alone ("not a regular file"), for the caller to
// put after the file's name:
//   not_found  "the file does not exist"
//   io_error   "it is a folder, not a file"; "not a regular file" (a FIFO,
//              socket or device); "the file name is too long for the file
//              system"; else the system's own text ("Permission denied")
//
// Entry points:
//   check_regular_file(path)  ok when `path` is a regular file; else why not
//   ReadableFile::open(path)  the file open for reading; else why not
//   read_regular_file(path)   its bytes; else why not
#pragma once

#include <cstddef>
#include <string>

#include "core/status.h"

namespace parvello::office {

Status check_regular_file(const std::string& path);

class ReadableFile {
 public:
  static Result<ReadableFile> open(const std::string& path);

  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  int fd() const { return fd_; }
  long long size() const { return size_; }

  // Up to `limit` bytes from the start of the file.
  Result<std::string> read_head(std::size_t limit);
  // The whole file.
  Result<std::string> read_all();
  // Hands the descriptor over to the caller, who closes it.
  int release();

 private:
  ReadableFile(int fd, long long size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  long long size_ = 0;
};

Result<std::string> read_regular_file(const std::string& path);

}  // namespace parvello::office

// New files: the one way this program creates a file.
//
// A file is always created new (O_CREAT | O_EXCL | O_NOFOLLOW): whatever
// already has the name, a user's file or a symbolic link planted there by
// someone else, makes the creation fail instead of being written through.
// A temporary file gets an unpredictable name as well, so that nobody can
// plant anything at its name beforehand.
//
// Entry points, each failing with a Status that names the file:
//   NewFile::create(path)              the file `path`, which must not exist
//   NewFile::create_temporary(folder)  a hidden file of an unpredictable name
//   free_name(folder, stem, ext)       the first name "{stem}{ext}",
//                                      "{stem}_1{ext}", ... that nothing has
//   write_file_at_free_name(...)       bytes into a new file at such a name
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/status.h"

namespace parvello::office {

// A file this process has just created, open for writing. Closing it (or
// destroying the object) leaves the file where it is.
class NewFile {
 public:
  // Creates `path` with `mode` (less the umask). Fails with refused when
  // anything of that name exists, with io_error for any other reason.
  static Result<NewFile> create(const std::string& path, mode_t mode = 0666);

  // Creates ".{hint}.{random}" in `folder` with `mode` (less the umask); a
  // long hint is shortened so that the name stays within the system's limit.
  static Result<NewFile> create_temporary(const std::string& folder, std::string_view hint,
                                          mode_t mode = 0600);

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

  Status write(std::string_view bytes);
  Status sync();  // the bytes written so far reach the disk
  Status close();

 private:
  NewFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
};

// The first of "{stem}{extension}", "{stem}_1{extension}", "{stem}_2{extension}",
// ... in `folder` that no entry has (a dangling symbolic link counts as one).
std::string free_name(const std::string& folder, const std::string& stem, const std::string& extension);

// Writes `bytes` into a new file with `mode` (less the umask) at the first
// free name (as free_name); a name taken between the look and the creation
// is passed over, so nothing is ever replaced. Returns the path written.
Result<std::string> write_file_at_free_name(const std::string& folder, const std::string& stem,
                                            const std::string& extension, std::string_view bytes,
                                            mode_t mode = 0666);

}  // namespace parvello::office

// Putting a file in place atomically: a file at its final name is always
// complete, the old one or the new one, never half of either.
//
// The bytes go to a new temporary file of an unpredictable name in the target
// folder (see new_file.h), which is synced to the disk and then renamed over
// the target. When it replaces a file, the new file keeps the replaced file's
// permissions and, where the system lets us, its owner and group. A symbolic
// link at the target is replaced, never written through. A failure leaves the
// target as it was and removes the temporary file.
//
// Entry points, each failing with a Status that names the file:
//   replace_file(path, bytes)       writes bytes as the file `path`
//   copy_file_atomically(from, to)  copies a file, with its modification time
//   copy_to_new_file(from, to)      the same, but never over an existing `to`
//   move_file(from, to)             renames, or across file systems copies
//   move_to_new_file(from, to)      the same, but never over an existing `to`
//   rename_no_replace(from, to)     renames unless `to` exists (refused)
//   check_may_replace(path)         refused when we may not write `path` or a
//                                   replace would change its owner
//   AtomicFile                      the step-by-step form, for writers that
//                                   stream their bytes or name a path
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "office/files/new_file.h"

namespace parvello::office {

class AtomicFile {
 public:
  // Creates the temporary file beside `target`.
  static Result<AtomicFile> begin(const std::string& target);

  AtomicFile(AtomicFile&&) noexcept;
  AtomicFile& operator=(AtomicFile&&) noexcept;
  ~AtomicFile();  // without a commit, the temporary file goes

  const std::string& target() const { return target_; }
  // For writers that want a path: they may write or even replace the file
  // of this name until the commit.
  const std::string& temporary_path() const { return file_->path(); }

  Status append(std::string_view bytes);
  // The temporary file's modification time; call it after the last append.
  Status set_modification_time(const struct timespec& time);
  // The permissions the file gets when it replaces nothing; by default those
  // of any new file in that folder.
  void set_new_file_mode(mode_t mode) { new_file_mode_ = mode & 07777; }

  Status commit();         // replaces whatever is at the target
  Status commit_as_new();  // refused when something has the target's name

 private:
  AtomicFile(std::string target, NewFile file, mode_t new_file_mode)
      : target_(std::move(target)), file_(std::move(file)), new_file_mode_(new_file_mode) {}
  Status finish(bool replace);

  std::string target_;
  std::optional<NewFile> file_;
  mode_t new_file_mode_;
  bool committed_ = false;
};

Status replace_file(const std::string& path, std::string_view bytes);
Status copy_file_atomically(const std::string& from, const std::string& to);
Status copy_to_new_file(const std::string& from, const std::string& to);
Status move_file(const std::string& from, const std::string& to);
Status move_to_new_file(const std::string& from, const std::string& to);
// The message of a failure is the system's own text ("File exists").
Status rename_no_replace(const std::string& from, const std::string& to);
Status check_may_replace(const std::string& path);

}  // namespace parvello::office

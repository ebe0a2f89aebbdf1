// Env: the file system as the program uses it, behind one door.
//
// Every file operation of the engines goes through an Env: folder listings,
// the kind and times of a file, new files put in place in one step, private
// temporary folders, removal, and the locks that keep two runs from writing
// the same outputs at once. The program runs on the disk (system_env() of
// office/files); tests run on an Env that fails a chosen operation or makes
// time stand still, so that a failed write can be shown to fail the run and
// no test waits on the clock.
//
// A file is never written where a reader could see half of it: its bytes go
// to a temporary file beside the target (or in a private folder) and are
// put in place by one rename. Whether that may replace a file already at the
// target is the caller's decision (Replace): the command line replaces only
// with --force, and a file that appeared meanwhile is then never replaced.
// A replaced file's permissions and, where the system allows, its owner are
// kept.
//
// Every operation that can fail returns a Status (or Result) whose message
// names the file and gives the system's reason.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace parvello {

// The names of one folder's entries, files and sub-folders alike, in
// ascending byte order of their UTF-8 names, so that every run resolves the
// same citation to the same file.
using FolderListing = std::shared_ptr<const std::vector<std::string>>;
using FileTime = std::chrono::system_clock::time_point;

enum class FileKind { missing, regular, folder, other };

// Whether putting a file in place may replace a file already at its name.
enum class Replace { no, yes };

class Env;

// A folder of our own in the system's temporary folder, open to this user
// alone, that goes with everything in it when this object goes. Names inside
// it may be predictable: nobody else can create anything there.
class PrivateFolder {
 public:
  PrivateFolder(Env& env, std::string path) : env_(&env), path_(std::move(path)) {}
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  void remove();

  Env* env_;
  std::string path_;
};

// A file being written beside its target; it appears at the target only on
// commit, and its temporary file goes when it is dropped uncommitted.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual const std::string& target() const = 0;
  // For writers that want a path (a PDF library, another program): they may
  // write, or replace, the file of this name until the commit.
  virtual const std::string& temporary_path() const = 0;
  [[nodiscard]] virtual Status append(std::string_view bytes) = 0;
  [[nodiscard]] virtual Status commit(Replace replace) = 0;
};

// Held while a run writes its outputs; released when dropped.
class OutputLock {
 public:
  virtual ~OutputLock() = default;
};

class Env {
 public:
  virtual ~Env() = default;

  // --- Reading the file system --------------------------------------------
  // The folder's listing; a folder changed since the last call is listed
  // afresh at once.
  [[nodiscard]] virtual Result<FolderListing> list_folder(const std::string& folder) = 0;
  // What `path` names, following symbolic links.
  virtual FileKind kind_of(const std::string& path) = 0;
  virtual FileTime now() = 0;

  // --- Writing --------------------------------------------------------------
  [[nodiscard]] virtual Status create_folders(const std::string& path) = 0;
  // `bytes` as the file `path`, in one step.
  [[nodiscard]] virtual Status write_file(const std::string& path, std::string_view bytes, Replace replace) = 0;
  // A temporary file beside `target`, to be committed there.
  [[nodiscard]] virtual Result<std::unique_ptr<OutputFile>> begin_output(const std::string& target) = 0;
  // Puts the finished file `from` at `to` in one step (across file systems a
  // copy beside `to`, then a rename); `from` is gone afterwards.
  [[nodiscard]] virtual Status publish(const std::string& from, const std::string& to, Replace replace) = 0;
  // A copy of `from` at `to`, in one step, with `from`'s modification time.
  [[nodiscard]] virtual Status copy_file(const std::string& from, const std::string& to, Replace replace) = 0;
  // Renames within a folder; refused when `to` exists.
  [[nodiscard]] virtual Status rename_no_replace(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual Status remove_file(const std::string& path) = 0;
  // A transient copy (a backup), readable by this user alone, at the first
  // free name of "{stem}{extension}", "{stem}_1{extension}", ... in
  // `folder`; never over anything. Its path.
  [[nodiscard]] virtual Result<std::string> write_file_at_free_name(const std::string& folder, const std::string& stem,
                                                                    const std::string& extension,
                                                                    std::string_view bytes) = 0;

  // --- Private folders and locks -----------------------------------------
  // `purpose` is a short word ("word-copy", "soffice") naming the folder
  // for whoever finds it.
  [[nodiscard]] virtual Result<PrivateFolder> make_private_folder(const std::string& purpose) = 0;
  // Removes a folder that make_private_folder made, with its contents.
  [[nodiscard]] virtual Status remove_private_folder(const std::string& path) = 0;
  // An exclusive lock on the set of outputs a run writes, kept outside the
  // user's folders; refused ("another run is writing …") while another
  // process holds a lock on any of them.
  [[nodiscard]] virtual Result<std::unique_ptr<OutputLock>> lock_outputs(const std::vector<std::string>& outputs) = 0;
};

}  // namespace parvello

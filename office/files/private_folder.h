// Private temporary folders: where a run keeps the files nobody else should
// see or touch (LibreOffice's profile and output, working packages,
// temporary exports).
//
// A folder is made new by mkdtemp in the system's temporary folder, open to
// the user alone, under "parvello-{purpose}-{process id}-{random}"; it goes,
// with everything in it, when its object goes. Names inside it may be as
// predictable as a caller likes, since nobody else can create anything there.
//
// A run that ended without its clean-up (killed, crashed) leaves its folders
// behind. The first folder a process makes therefore first removes the
// folders of that form that belong to this user, whose process is no longer
// alive, and that nothing has changed for longer than any run lasts (a day):
// a process this one cannot see, in another process-id namespace, may look
// dead while it still works in its folder.
//
// A run stopped by SIGINT, SIGTERM or SIGHUP removes its folders on the way
// out, once remove_private_folders_on_signals has been called (the programs
// call it at start-up): the handler removes every live folder with a child
// "rm -rf" (fork and exec are what a signal handler may call), then lets the
// signal end the process as it would have. A process group that works in a
// folder (LibreOffice in its profile) is killed first, so that nothing
// writes into the folder as it goes.
//
// Entry points:
//   PrivateFolder::create(purpose)      io_error when no folder can be made
//   remove_stale_private_folders(t)     the number of folders removed from `t`
//   remove_private_folders_on_signals() installs the handlers
#pragma once

#include <sys/types.h>

#include <string>

#include "core/status.h"

namespace parvello::office {

class PrivateFolder {
 public:
  // `purpose` is a short word ("soffice", "word-export") that names the
  // folder for whoever finds it.
  static Result<PrivateFolder> create(const std::string& purpose);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // The process group that works in the folder, killed before the folder
  // is removed on a signal.
  void set_working_group(pid_t group);

 private:
  explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
  void remove();

  std::string path_;
};

// Removes the private folders in `temporary_folder` left by processes of
// this user that are no longer alive, once untouched for a day; a symbolic
// link or a file of such a name, another user's folder, a live process's
// folder and a recent folder stay.
int remove_stale_private_folders(const std::string& temporary_folder);

void remove_private_folders_on_signals();

}  // namespace parvello::office

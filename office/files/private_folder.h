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
// behind. Each live folder is therefore locked (flock on the folder itself)
// by the process that made it, for as long as it lives; the first folder a
// process makes first removes every folder of that form of this user's whose
// lock it can take. A lock goes with its process however the process ends,
// and it is seen from every process-id namespace that shares the temporary
// folder, so no folder of a run still going is ever taken for stale.
//
// A run stopped by SIGINT, SIGTERM or SIGHUP removes its folders on the way
// out, once remove_private_folders_on_signals has been called (the programs
// call it at start-up): the handler removes every live folder with a child
// "rm -rf" (fork and exec are what a signal handler may call), then lets the
// signal end the process as it would have. A process group that works in a
// folder (LibreOffice in its profile) is killed first, so that nothing
// writes into the folder as it goes.
//
// Entry points (the Env of office/files/system_env.h hands these out as
// PrivateFolder objects):
//   create_private_folder(purpose)      the new folder's path; io_error when
//                                       none can be made
//   remove_private_folder(path)         removes it with its contents
//   set_private_folder_group(path, g)   the process group working in it
//   remove_stale_private_folders(t)     the number of folders removed from `t`
//   remove_private_folders_on_signals() installs the handlers
#pragma once

#include <sys/types.h>

#include <string>

#include "core/status.h"

namespace parvello::office {

// `purpose` is a short word ("soffice", "word-export") that names the folder
// for whoever finds it.
Result<std::string> create_private_folder(const std::string& purpose);
Status remove_private_folder(const std::string& path);
// The process group that works in the folder, killed before the folder is
// removed on a signal.
void set_private_folder_group(const std::string& path, pid_t group);

// Removes the private folders in `temporary_folder` left by processes of
// this user that no longer hold their lock; a symbolic link or a file of
// such a name, another user's folder and a live run's folder stay.
int remove_stale_private_folders(const std::string& temporary_folder);

void remove_private_folders_on_signals();

}  // namespace parvello::office

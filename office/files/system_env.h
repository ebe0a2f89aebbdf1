// The Env of the disk and the system clock: the one the programs run on.
//
//   system_env()   the process's Env; it lives until the process ends
//
// Folder listings are kept and handed out again while a folder is provably
// unchanged (folder_listings.h), because a scan asks for the exhibit folder
// once per citation. Private folders hold a lock for as long as they live,
// so that a later run can tell a folder of a run still going from one left
// by a run that was killed (private_folder.h). Output locks are files in a
// private lock folder of this user, one per output path, held with flock.
#pragma once

#include "core/env.h"

namespace parvello::office {

Env& system_env();

}  // namespace parvello::office

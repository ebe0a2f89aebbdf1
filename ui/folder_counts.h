// Counts of a folder's entries for the status line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "core/env.h"

namespace parvello {

// The regular files directly in the folder (sub-folders and what they hold
// not counted). Throws std::runtime_error when the folder cannot be listed.
int count_regular_files(Env& env, const QString& folder);

// The entry names for which `accept` holds.
int count_entries(const std::vector<std::string>& entries, const std::function<bool(const QString&)>& accept);

}  // namespace parvello

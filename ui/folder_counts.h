// What a chosen folder holds, counted as a run would see it: the status
// line's "12 exhibit files found (14 total files)".
//
//   count_folder(env, folder, bates_prefix)
//     the regular files directly in the folder (sub-folders and what they
//     hold not counted); of those, the exhibit files the exhibit matcher
//     links (core/exhibit_names.h: "Exhibit A Order.pdf" counts) and, with
//     a prefix, the production PDFs the Bates map reads
//     (core/bates_production.h). io_error naming the folder when it cannot
//     be listed.
#pragma once

#include <string>

#include "core/env.h"
#include "core/status.h"

namespace parvello {

struct FolderCounts {
  int files = 0;
  int exhibit_files = 0;
  int bates_pdfs = 0;
};

[[nodiscard]] Result<FolderCounts> count_folder(Env& env, const std::string& folder, const std::string& bates_prefix = "");

}  // namespace parvello

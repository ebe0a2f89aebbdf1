// LastRun: what the main window keeps of its last Word or Excel run, for the
// review window and the filing PDF: the run's outcome and what it was run on.
#pragma once

#include <string>

#include "core/link_settings.h"
#include "core/run_outcome.h"

namespace parvello {

struct LastRun {
  RunOutcome outcome;
  std::string document;      // the document or workbook the user chose
  std::string bates_prefix;  // empty in exhibit mode
  std::optional<LinkSettings> settings;  // as the run took them
};

// Whether `path` names the run's document or one of its outputs: files that
// a later save (the CSV, the filing PDF) must never replace.
bool is_file_of_run(const LastRun& run, const std::string& path);

}  // namespace parvello

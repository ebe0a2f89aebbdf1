// The outputs of one run, checked before any of them is written.
//
// A run writes a linked document, its PDF and perhaps a report, to paths the
// user gave or the program proposed. None of them may take the place of
// something the user keeps: the chosen document, a file the document links
// to, or another output of the same run. Each path must also be one a file
// can have: not a folder, inside a folder (not inside a file), with a name
// the file system takes. The check looks at names and at the files as they
// are (two names of one file, through links, are the same file).
//
// Replacing an earlier output is the caller's decision: the command line
// refuses it unless told to, the desktop's save chooser asks. So the check
// leaves existing files alone, and first_existing_output names the first
// one, for the caller to ask about.
//
// Entry points:
//   check_output_plan(plan)      refused, naming the file and why
//   first_existing_output(plan)  the first planned output that exists
//   check_may_create(path)       io_error with the system's reason alone
//                                ("Permission denied") when this process may
//                                not create a file at `path`
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office {

struct PlannedOutput {
  std::string role;  // how the user calls it: "output", "PDF", "report"
  std::string path;
};

struct OutputPlan {
  std::string input;                      // the chosen document
  std::vector<std::string> linked_files;  // the files its links point to
  std::vector<PlannedOutput> outputs;
};

Status check_output_plan(const OutputPlan& plan);
std::optional<PlannedOutput> first_existing_output(const OutputPlan& plan);

// Looks at the nearest existing folder on the way to `path` (folders still
// to be made are made there): a file can be created only where that folder
// may be written and entered.
Status check_may_create(const std::string& path);

// Whether two paths name the same file: the same normalised absolute path,
// or, for files that exist, the same file on disk.
bool same_file(const std::string& a, const std::string& b);

}  // namespace parvello::office

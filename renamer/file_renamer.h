// FileRenamer: normalises the exhibit file names of a folder.
//
// Browser PDF viewers can fail to follow a relative link whose target name
// holds periods and spaces, so "Ex. 55 Email.docx" becomes "Ex_55_Email.docx".
// The new names still start with an exhibit prefix ("Ex_55", "Exhibit_12"),
// so citations keep finding their files. A dry run reports what would happen
// and the real pass does just that: both decide every entry from the listing
// first, so two entries that would take one new name, a name that exists, and
// a folder or file the system will not let us rename are failures in both.
// The real pass never overwrites anything, even when a file of the new name
// appears between the check and the rename.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/env.h"

namespace parvello {

struct RenameResult {
  struct Rename {
    std::string old_name;
    std::string new_name;
  };
  struct Failure {
    std::string old_name;
    std::string new_name;
    std::string message;
  };
  std::vector<Rename> renames;
  std::vector<Failure> failures;
  std::vector<std::string> unchanged;
};

// The folder is missing ("Folder does not exist: {folder}") or cannot be
// listed ("Cannot read folder: {error}").
class RenameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileRenamer {
 public:
  // The normalised form of an entry name; the name itself when it is not an
  // exhibit name or needs no change.
  static std::string normalize_filename(const std::string& filename);

  // Lists and renames through `env`. Throws RenameError for the two folder
  // failures; every problem with a single entry is reported among the
  // failures.
  static RenameResult rename_files_in_folder(Env& env, const std::string& folder_path, bool dry_run = true);
};

}  // namespace parvello

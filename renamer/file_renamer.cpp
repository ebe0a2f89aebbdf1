#include "renamer/file_renamer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/regex.h"
#include "core/text.h"
#include "core/trace.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// Splits a name into stem and extension: the extension runs from the last
// period to the end, but periods at the very start of the name never begin one.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  std::size_t first = name.find_first_not_of('.');
  std::size_t dot = name.rfind('.');
  if (first == std::string::npos || dot == std::string::npos || dot < first) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

bool is_exhibit_stem(const std::string& stem) {
  std::string lower = to_lower_ascii(stem);
  if (lower.rfind("exhibit", 0) == 0) return true;
  static const Regex kExLead(R"(^ex[._\s])");
  return kExLead.search(stem).has_value();
}

// Replaces every match of `pattern` by `replacement`, in which "$1" stands for
// group 1.
std::string substitute(const Regex& pattern, const std::string& text, const std::string& replacement) {
  std::string out;
  std::size_t pos = 0;
  for (const RegexMatch& m : pattern.find_all(text)) {
    out.append(text, pos, m.start - pos);
    out += replace_all(replacement, "$1", m.groups.size() > 1 ? m.group(1) : "");
    pos = m.end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string swap_case_ascii(const std::string& name) {
  std::string swapped = name;
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return swapped;
}

// Whether the folder's file system ignores letter case in names: an entry
// is found again under its name with the case of its letters swapped.
bool folder_ignores_case(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string swapped = swap_case_ascii(name);
    if (swapped == name) continue;
    struct stat entry {};
    struct stat other {};
    return ::lstat((folder / name).c_str(), &entry) == 0 && ::lstat((folder / swapped).c_str(), &other) == 0 &&
           entry.st_dev == other.st_dev && entry.st_ino == other.st_ino;
  }
  return false;
}

// What the file system will refuse before any rename is tried, as the errno
// a rename would fail with (0 for nothing): a folder we may not change, or
// in a folder with the sticky bit (like /tmp) another user's file.
class RenameRights {
 public:
  explicit RenameRights(const fs::path& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) folder_error_ = errno;
    if (::stat(folder.c_str(), &folder_) != 0) folder_error_ = errno;
  }

  int refusal_for(const fs::path& entry) const {
    if (folder_error_ != 0) return folder_error_;
    const uid_t me = ::geteuid();
    if ((folder_.st_mode & S_ISVTX) == 0 || me == 0 || folder_.st_uid == me) return 0;
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0) return errno;
    return info.st_uid == me ? 0 : EPERM;
  }

 private:
  struct stat folder_ {};
  int folder_error_ = 0;
};

std::string already_exists(const std::string& new_name) { return "Target file already exists: " + new_name; }

// One entry to rename, with the reason it cannot be (empty when it can).
struct Step {
  std::string old_name;
  std::string new_name;
  std::string refusal;
};

struct Plan {
  std::vector<Step> steps;  // in listing order
  std::vector<std::string> unchanged;
};

// One pass decided from the listing alone, before anything is renamed: the
// preview shows exactly this and the real pass carries it out. A new name is
// taken when an entry has it, or when an earlier entry of the pass is
// renamed to it.
Plan plan_renames(Env& env, const fs::path& folder, const std::vector<std::string>& names) {
  const bool ignore_case = folder_ignores_case(folder, names);
  auto key = [ignore_case](const std::string& name) { return ignore_case ? to_lower_ascii(name) : name; };
  std::set<std::string> taken;
  for (const std::string& name : names) taken.insert(key(name));
  const RenameRights rights(folder);

  Plan plan;
  for (const std::string& name : names) {
    if (env.kind_of((folder / name).string()) == FileKind::folder) continue;
    const std::string new_name = FileRenamer::normalize_filename(name);
    if (new_name == name) {
      plan.unchanged.push_back(name);
    } else if (taken.count(key(new_name)) != 0) {
      plan.steps.push_back({name, new_name, already_exists(new_name)});
    } else if (const int refusal = rights.refusal_for(folder / name); refusal != 0) {
      plan.steps.push_back({name, new_name, std::strerror(refusal)});
    } else {
      plan.steps.push_back({name, new_name, ""});
      taken.erase(key(name));
      taken.insert(key(new_name));
    }
  }
  return plan;
}

// Renames one planned entry. A refusal of the file system that the plan
// could not foresee (a file of the new name appeared meanwhile, say) comes
// back as the failure's message.
std::string rename_entry(Env& env, const fs::path& folder, const Step& step) {
  const Status status = env.rename_no_replace((folder / step.old_name).string(), (folder / step.new_name).string());
  if (status.ok()) {
    trace("  ✓ " + step.old_name + " -> " + step.new_name);
    return "";
  }
  return status.code() == Status::Code::refused ? already_exists(step.new_name) : status.message();
}

RenameResult carry_out(Env& env, const fs::path& folder, const Plan& plan, bool dry_run) {
  RenameResult result;
  result.unchanged = plan.unchanged;
  for (const Step& step : plan.steps) {
    const std::string failure = step.refusal.empty() && !dry_run ? rename_entry(env, folder, step) : step.refusal;
    if (failure.empty()) {
      result.renames.push_back({step.old_name, step.new_name});
    } else {
      result.failures.push_back({step.old_name, step.new_name, failure});
    }
  }
  return result;
}

}  // namespace

std::string FileRenamer::normalize_filename(const std::string& filename) {
  auto [stem, extension] = split_extension(filename);
  if (!is_exhibit_stem(stem)) return filename;

  static const Regex kExPeriod(R"(^(ex)\.\s*)");
  static const Regex kExSpace(R"(^(ex)\s+)");
  static const Regex kExhibitSpace(R"(^(exhibit)\s+)");
  static const Regex kWhitespace(R"(\s+)");
  static const Regex kUnderscores(R"(_{2,})");
  static const Regex kTrailingUnderscores(R"(_+$)");

  stem = substitute(kExPeriod, stem, "$1_");
  stem = substitute(kExSpace, stem, "$1_");
  stem = substitute(kExhibitSpace, stem, "$1_");
  stem = substitute(kWhitespace, stem, "_");
  stem = substitute(kUnderscores, stem, "_");
  stem = substitute(kTrailingUnderscores, stem, "");
  return stem + extension;
}

RenameResult FileRenamer::rename_files_in_folder(Env& env, const std::string& folder_path, bool dry_run) {
  if (env.kind_of(folder_path) != FileKind::folder) throw RenameError("Folder does not exist: " + folder_path);
  Result<FolderListing> listed = env.list_folder(folder_path);
  if (!listed.ok()) throw RenameError("Cannot read folder: " + listed.status().message());
  const std::vector<std::string>& names = **listed;
  trace(std::string(dry_run ? "DRY RUN: " : "") + "Normalising file names in " + folder_path + " (" +
        std::to_string(names.size()) + " entries)");

  const fs::path folder(folder_path);
  const RenameResult result = carry_out(env, folder, plan_renames(env, folder, names), dry_run);
  trace("Renamed: " + std::to_string(result.renames.size()) + ", failed: " +
        std::to_string(result.failures.size()) + ", unchanged: " + std::to_string(result.unchanged.size()));
  return result;
}

}  // namespace parvello

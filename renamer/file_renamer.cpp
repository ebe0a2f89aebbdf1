#include "renamer/file_renamer.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/folder_listing.h"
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

// Renames without ever replacing an existing file, also when one appears
// between our check and the rename. Returns 0 or an errno value.
int rename_no_replace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // File systems without the flag: a hard link fails when the name exists.
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return 0;
    int error = errno;
    unlink(to.c_str());
    return error;
  }
  return errno;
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

RenameResult FileRenamer::rename_files_in_folder(const std::string& folder_path, bool dry_run) {
  std::error_code ec;
  if (!fs::is_directory(folder_path, ec)) throw RenameError("Folder does not exist: " + folder_path);
  std::vector<std::string> names;
  try {
    names = list_folder(folder_path);
  } catch (const std::exception& e) {
    throw RenameError(std::string("Cannot read folder: ") + e.what());
  }
  trace(std::string(dry_run ? "DRY RUN: " : "") + "Normalising file names in " + folder_path + " (" +
        std::to_string(names.size()) + " entries)");

  RenameResult result;
  fs::path folder(folder_path);
  for (const std::string& name : names) {
    fs::path old_path = folder / name;
    if (fs::is_directory(old_path, ec)) continue;
    std::string new_name = normalize_filename(name);
    if (new_name == name) {
      result.unchanged.push_back(name);
      continue;
    }
    fs::path new_path = folder / new_name;
    if (fs::exists(fs::symlink_status(new_path, ec))) {
      result.failures.push_back({name, new_name, "Target file already exists: " + new_name});
      continue;
    }
    if (dry_run) {
      result.renames.push_back({name, new_name});
      continue;
    }
    int error = rename_no_replace(old_path, new_path);
    if (error == 0) {
      trace("  ✓ " + name + " -> " + new_name);
      result.renames.push_back({name, new_name});
    } else if (error == EEXIST) {
      result.failures.push_back({name, new_name, "Target file already exists: " + new_name});
    } else {
      result.failures.push_back({name, new_name, std::strerror(error)});
    }
  }
  trace("Renamed: " + std::to_string(result.renames.size()) + ", failed: " +
        std::to_string(result.failures.size()) + ", unchanged: " + std::to_string(result.unchanged.size()));
  return result;
}

}  // namespace parvello

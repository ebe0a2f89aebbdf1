#include "office/files/output_plan.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// The longest file name, in bytes, that the common file systems take (ext4,
// XFS, Btrfs, NTFS in UTF-16 units); a longer one fails on creation with a
// message that does not say which name was too long.
constexpr std::size_t kMaxNameBytes = 255;

std::string normal(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

// The path as a place for a new file: refused when it is a folder, lies in
// something that is not a folder, or has a name too long.
Status check_place(const PlannedOutput& output) {
  const fs::path path = fs::absolute(fs::path(output.path)).lexically_normal();
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Status::refused("Cannot write the " + output.role + ": " + output.path + " is a folder");
  for (const fs::path& part : path) {
    if (part.native().size() > kMaxNameBytes) {
      return Status::refused("Cannot write the " + output.role + " " + output.path +
                             ": the name is too long for the file system (" + std::to_string(part.native().size()) +
                             " bytes, at most " + std::to_string(kMaxNameBytes) + ")");
    }
  }
  // The nearest existing ancestor must be a folder.
  for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (fs::exists(fs::symlink_status(folder, ec)) || fs::exists(folder, ec)) {
      if (!fs::is_directory(folder, ec)) {
        return Status::refused("Cannot write the " + output.role + " " + output.path + ": " + folder.string() +
                               " is not a folder");
      }
      break;
    }
    if (folder == folder.root_path()) break;
  }
  return Status();
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  if (normal(a) == normal(b)) return true;
  std::error_code ec;
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

Status check_output_plan(const OutputPlan& plan) {
  for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
    const PlannedOutput& output = plan.outputs[i];
    if (Status place = check_place(output); !place.ok()) return place;
    if (!plan.input.empty() && same_file(output.path, plan.input)) {
      return Status::refused("Refusing to overwrite the input file with the " + output.role + ": " + plan.input);
    }
    for (const std::string& linked : plan.linked_files) {
      if (same_file(output.path, linked)) {
        return Status::refused("Refusing to overwrite a file the document links to with the " + output.role + ": " +
                               linked);
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(output.path, plan.outputs[j].path)) {
        return Status::refused("The " + plan.outputs[j].role + " and the " + output.role +
                               " cannot be the same file: " + output.path);
      }
    }
  }
  return Status();
}

Status check_may_create(const std::string& path) {
  fs::path folder = fs::absolute(fs::path(path)).lexically_normal().parent_path();
  std::error_code ec;
  while (!fs::exists(folder, ec) && folder != folder.root_path()) folder = folder.parent_path();
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return Status::io_error(std::strerror(errno));
  return Status();
}

std::optional<PlannedOutput> first_existing_output(const OutputPlan& plan) {
  for (const PlannedOutput& output : plan.outputs) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(fs::path(output.path), ec))) return output;
  }
  return std::nullopt;
}

}  // namespace parvello::office

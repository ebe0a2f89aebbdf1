/*
 * Copies through a randomly named file beside the target, with one error_code carried along: each
 * step runs only if those before it succeeded, and a failure ends in a clean-up and an exception.
 */
#include "office/files/atomic_copy.h"

#include <filesystem>
#include <random>

#include "office/files/office_error.h"

namespace fs = std::filesystem;

namespace parvello::office {

void copy_file_atomic(const std::string& from, const std::string& to) {
  const fs::path target = fs::absolute(to);
  std::random_device rd;
  const fs::path temporary =
      target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(rd()));
  std::error_code ec;
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    const auto modified = fs::last_write_time(from, ec);
    if (!ec) fs::last_write_time(temporary, modified, ec);
  }
  if (!ec) fs::rename(temporary, target, ec);
  if (ec) {
    // Kept apart from ec, whose message the exception still needs.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw OfficeError("Could not copy " + from + " to " + to + ": " + ec.message());
  }
}

}  // namespace parvello::office

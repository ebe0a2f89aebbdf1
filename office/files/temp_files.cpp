#include "office/files/temp_files.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "office/files/office_error.h"

namespace fs = std::filesystem;

namespace parvello::office {

TempFolder::TempFolder(const std::string& prefix) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) throw OfficeError("Could not find the temporary folder: " + ec.message());
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw OfficeError("Could not create a temporary folder: " + std::string(std::strerror(errno)));
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void move_file_into_place(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::rename(source, target, ec);
  if (!ec) return;
  fs::path target_path = fs::absolute(target);
  std::random_device rd;
  fs::path temporary =
      target_path.parent_path() / ("." + target_path.filename().string() + ".tmp" + std::to_string(rd()));
  fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temporary, target_path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw OfficeError("Could not write " + target + ": " + ec.message());
  }
  fs::remove(source, ec);
}

}  // namespace parvello::office

// Private temporary folders and moving finished files into place.
#pragma once

#include <string>

namespace parvello::office {

// A new folder of our own in the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);  // throws OfficeError
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Moves a finished file to `target`, which appears complete or not at all:
// a rename, or across file systems a copy beside the target and a rename.
// Throws OfficeError.
void move_file_into_place(const std::string& source, const std::string& target);

}  // namespace parvello::office

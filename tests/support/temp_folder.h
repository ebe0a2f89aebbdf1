// A temporary folder filled with empty files, removed when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>

namespace parvello::testing {

// The constructor makes a folder with a random number in its name, and the destructor removes it
// with all it holds. Names are relative to it, and a file in a subfolder needs mkdir first.
class TempFolder {
 public:
  explicit TempFolder(std::initializer_list<std::string> files = {}) {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("parvello-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    for (const std::string& name : files) touch(name);
  }
  ~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Opening for output truncates, so touching a file that has content empties it.
  void touch(const std::string& name) const { std::ofstream(path_ / name) << ""; }
  void mkdir(const std::string& name) const { std::filesystem::create_directories(path_ / name); }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace parvello::testing

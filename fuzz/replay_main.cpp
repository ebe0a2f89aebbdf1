// The harnesses' main outside libFuzzer: runs the harness once on every file
// named on the command line, and on every file of every folder named there
// (in name order), so that the normal build replays the seed corpus as a
// regression test. A broken invariant aborts; a clean run prints how many
// inputs it replayed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputs_named(const std::vector<std::string>& arguments) {
  std::vector<fs::path> inputs;
  for (const std::string& argument : arguments) {
    if (!fs::is_directory(argument)) {
      inputs.emplace_back(argument);
      continue;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs = inputs_named(std::vector<std::string>(argv + 1, argv + argc));
  for (const fs::path& input : inputs) {
    auto bytes = parvello::fuzz::read_bytes(input.string());
    if (!bytes) {
      std::fprintf(stderr, "Could not read %s\n", input.c_str());
      return 1;
    }
    std::fprintf(stderr, "Replaying %s\n", input.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  }
  std::fprintf(stderr, "%zu inputs replayed, every invariant held\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}

// Runs a program without a shell and collects its exit code and output.
#pragma once

#include <string>
#include <vector>

namespace parvello::testing {

struct CommandResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

CommandResult run_command(const std::vector<std::string>& argv);

// parvello-cli with the given arguments.
CommandResult run_cli(const std::vector<std::string>& args);

}  // namespace parvello::testing

// parvello-cli --version: the version and the commit, with or without a
// sub-command, while a command line with neither stays a usage error.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/run_command.h"

namespace parvello {
namespace {

using testing::run_cli;

// "parvello-cli 0.1 (commit 24f82964af3f)": the commit is a hash, with
// "-dirty" for uncommitted changes, or "unknown" outside a git checkout.
const std::regex kVersionLine(R"(parvello-cli \d+(\.\d+)+ \(commit ([0-9a-f]{7,}(-dirty)?|unknown)\)\n)");

TEST(CliVersion, PrintedWithoutASubcommand) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"--version"},
      {"--version", "word"},
      {"--verbose", "--version"},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args.size());
    auto result = run_cli(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(std::regex_match(result.out, kVersionLine)) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliVersion, NoSubcommandAndNoVersionIsAUsageError) {
  auto result = run_cli({});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("A subcommand is required"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace parvello

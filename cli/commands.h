// The sub-commands of parvello-cli. Each adds its sub-command and options to
// the application and returns how to run it once the command line is parsed.
// A run returns the exit code: 0 success, 1 a processing error (one line on
// standard error); usage errors (2) are main's, or a command's own when an
// argument names something it cannot take (check: a file of another kind),
// thrown as UsageError.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>

namespace parvello::cli {

// Options that cannot be used together or as given: exit 2, with the reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  CLI::App* sub = nullptr;
  std::function<int()> run;
};

Command add_resolve_command(CLI::App& app);
Command add_rename_command(CLI::App& app);
Command add_word_command(CLI::App& app);
Command add_fix_pdf_command(CLI::App& app);
Command add_excel_command(CLI::App& app);
Command add_check_command(CLI::App& app);
Command add_styles_command(CLI::App& app);
Command add_courts_command(CLI::App& app);

}  // namespace parvello::cli

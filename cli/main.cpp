// parvello-cli: the engines of Parvello for scripts and for users who want to
// check a folder before they link.
#include <exception>
#include <iostream>
#include <vector>

#include "cli/commands.h"
#include "core/trace.h"
#include "office/files/private_folder.h"
#include "parvello_version.h"

int main(int argc, char** argv) {
  CLI::App app{"Parvello: turns exhibit and Bates citations into working links.", "parvello-cli"};
  app.require_subcommand(1);
  // Answered before the check for a sub-command.
  app.set_version_flag("--version", parvello::version_line("parvello-cli"));
  bool verbose = false;
  app.add_flag("--verbose", verbose, "Show the engine's trace on standard output");

  std::vector<parvello::cli::Command> commands = {
      parvello::cli::add_resolve_command(app),
      parvello::cli::add_rename_command(app),
      parvello::cli::add_word_command(app),
      parvello::cli::add_fix_pdf_command(app),
      parvello::cli::add_excel_command(app),
      parvello::cli::add_check_command(app),
      parvello::cli::add_styles_command(app),
      parvello::cli::add_courts_command(app),
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  parvello::set_trace_enabled(verbose);
  // An interrupted run leaves no working copy or export behind.
  parvello::office::remove_private_folders_on_signals();
  for (const auto& command : commands) {
    if (!command.sub->parsed()) continue;
    try {
      return command.run();
    } catch (const parvello::cli::UsageError& e) {
      std::cerr << e.what() << "\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  return 2;
}

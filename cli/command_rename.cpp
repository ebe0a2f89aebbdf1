// parvello-cli rename: normalise the exhibit file names of a folder, as a
// preview (the default) or for real with --apply.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "office/files/system_env.h"
#include "renamer/file_renamer.h"

namespace parvello::cli {

namespace {

struct RenameOptions {
  std::string folder;
  // Off by default; run_rename passes its negation on, so a plain run asks for a preview.
  bool apply = false;
  bool json = false;
};

// Renames become [old, new] and failures [old, new, message], to be read by position; an empty
// list prints as [] rather than null.
nlohmann::json to_json(const RenameResult& result) {
  nlohmann::json renamed = nlohmann::json::array();
  for (const auto& r : result.renames) renamed.push_back({r.old_name, r.new_name});
  nlohmann::json failed = nlohmann::json::array();
  for (const auto& f : result.failures) failed.push_back({f.old_name, f.new_name, f.message});
  return {{"renamed", renamed}, {"failed", failed}, {"unchanged", result.unchanged}};
}

// Serves both modes: the same failures are called conflicts in a preview, and the --apply hint
// appears only when a preview found something to rename.
void print_preview(const RenameResult& result, bool applied) {
  std::cout << (applied ? "Renamed" : "Would rename") << " (" << result.renames.size() << "):\n";
  for (const auto& r : result.renames) std::cout << "  '" << r.old_name << "' -> '" << r.new_name << "'\n";
  if (!result.failures.empty()) {
    std::cout << (applied ? "Failed" : "Conflicts") << " (" << result.failures.size() << "):\n";
    for (const auto& f : result.failures) {
      std::cout << "  '" << f.old_name << "' -> '" << f.new_name << "': " << f.message << "\n";
    }
  }
  std::cout << "Unchanged: " << result.unchanged.size() << "\n";
  if (!applied && !result.renames.empty()) std::cout << "Run again with --apply to rename.\n";
}

int run_rename(const RenameOptions& options) {
  RenameResult result = FileRenamer::rename_files_in_folder(office::system_env(), options.folder, !options.apply);
  if (options.json) {
    // By default dump throws on text that is not valid UTF-8, which a file name can hold; replace
    // prints U+FFFD for the bad bytes instead.
    std::cout << to_json(result).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    print_preview(result, options.apply);
  }
  // Conflicts in a preview still exit 0. The count goes to standard error, so JSON output stays
  // one object.
  if (options.apply && !result.failures.empty()) {
    std::cerr << result.failures.size() << " file(s) could not be renamed\n";
    return 1;
  }
  return 0;
}

}  // namespace

Command add_rename_command(CLI::App& app) {
  // CLI11 writes into these fields after this function has returned, so the callback's copy of the
  // pointer keeps them alive.
  auto options = std::make_shared<RenameOptions>();
  CLI::App* sub = app.add_subcommand("rename", "Normalise exhibit file names (a preview unless --apply)");
  sub->add_option("DIR", options->folder, "The exhibit folder")->required();
  sub->add_flag("--apply", options->apply, "Rename the files (never overwriting one)");
  sub->add_flag("--json", options->json, "Print the result as one JSON object");
  return {sub, [options] { return run_rename(*options); }};
}

}  // namespace parvello::cli

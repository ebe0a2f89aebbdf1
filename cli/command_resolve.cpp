// parvello-cli resolve: which files would the linker link these citations to?
//
// Prints one JSON object per citation, one per line:
//   {"text": TEXT, "matches": [{"path": ABSOLUTE_PATH, "link": LINK_PATH}]}
// with "page" and "bates_number" added to a Bates match.
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/linking_run.h"
#include "excel/excel_linker.h"
#include "office/prompts/scripted_prompts.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;

namespace parvello::cli {

namespace {

struct ResolveOptions {
  bool excel = false;
  std::string bates_prefix;
  std::string folder;
  std::string document;
  std::vector<std::string> texts;
};

// The matches of one citation, with the link path the linker would write.
template <typename Linker, typename LinkPath>
nlohmann::json resolve_text(const Linker& linker, const std::string& text, LinkPath link_path) {
  nlohmann::json matches = nlohmann::json::array();
  for (const MatchItem& item : linker.find_matching_files(text)) {
    nlohmann::json match;
    if (const auto* bates = std::get_if<BatesMatch>(&item)) {
      match = {{"path", bates->path},
               {"link", link_path(bates->path)},
               {"page", bates->page},
               {"bates_number", bates->bates_number}};
    } else {
      const std::string& path = std::get<std::string>(item);
      match = {{"path", path}, {"link", link_path(path)}};
    }
    matches.push_back(std::move(match));
  }
  return {{"text", text}, {"matches", matches}};
}

void print_line(const nlohmann::json& object) {
  std::cout << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

int run_resolve(const ResolveOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(options.folder, ec)) {
    throw std::runtime_error("Folder does not exist: " + options.folder);
  }
  std::string folder = fs::absolute(options.folder).lexically_normal().string();
  std::optional<std::string> document;
  if (!options.document.empty()) document = fs::absolute(options.document).lexically_normal().string();
  bool bates = !options.bates_prefix.empty();
  ScriptedPrompts prompts;

  if (options.excel) {
    ExcelAutoLinker linker(prompts);
    linker.target_folder = folder;
    linker.original_excel_path = document;
    linker.excel_file_path = document;
    linker.set_mode(bates ? "bates" : "exhibit", options.bates_prefix);
    for (const std::string& text : options.texts) {
      print_line(resolve_text(linker, text, [&](const std::string& p) { return linker.get_relative_path_for_excel(p); }));
    }
  } else {
    WordAutoLinkerCOM linker(prompts);
    linker.target_folder = folder;
    linker.original_doc_path = document;
    if (document) linker.doc_folder = fs::path(*document).parent_path().string();
    linker.set_bates_mode(bates, options.bates_prefix);
    for (const std::string& text : options.texts) {
      print_line(resolve_text(linker, text,
                              [&](const std::string& p) { return linker.get_relative_path_from_original_doc(p); }));
    }
  }
  return 0;
}

}  // namespace

Command add_resolve_command(CLI::App& app) {
  auto options = std::make_shared<ResolveOptions>();
  CLI::App* sub = app.add_subcommand("resolve", "Show the files that citations resolve to");
  sub->add_flag("--excel", options->excel, "Resolve as the Excel linker does (whole cell texts)");
  sub->add_option("--bates", options->bates_prefix, "Bates prefix: resolve Bates citations")
      ->check(bates_prefix_validator());
  sub->add_option("--folder", options->folder, "The exhibit folder")->required();
  sub->add_option("--document", options->document, "The document the links are relative to");
  sub->add_option("TEXT", options->texts, "Citations to resolve")->required();
  return {sub, [options] { return run_resolve(*options); }};
}

}  // namespace parvello::cli

// parvello-cli resolve: which files would the linker link these citations to?
//
// Prints one JSON object per citation, one per line:
//   {"text": TEXT, "outcome": OUTCOME,
//    "matches": [{"path": ABSOLUTE_PATH, "link": LINK_PATH, "page_count": N}]}
// with "page" and "bates_number" added to a Bates match. OUTCOME is what a
// run would make of the citation: "linked", "no_file" or (Bates mode)
// "not_in_production"; "page_count" is null for a file that is no readable
// PDF.
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/linking_run.h"
#include "core/citation_engine.h"
#include "core/link_paths.h"
#include "office/pdf/pdf_link_list.h"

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

nlohmann::json or_null(const std::optional<long long>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The matches of one citation, with the link path the linker would write.
template <typename LinkPath>
nlohmann::json resolve_text(const CitationEngine& engine, const std::string& text, LinkPath link_path) {
  Result<MatchResult> found = engine.match_citation(text);
  throw_if_failed(found.status());
  nlohmann::json matches = nlohmann::json::array();
  for (const MatchItem& item : *found) {
    nlohmann::json match;
    if (const auto* bates = std::get_if<BatesMatch>(&item)) {
      match = {{"path", bates->path},
               {"link", link_path(bates->path)},
               {"page", bates->page},
               {"bates_number", bates->bates_number},
               {"page_count", or_null(bates->page_count)}};
    } else {
      const std::string& path = std::get<std::string>(item);
      match = {{"path", path}, {"link", link_path(path)}, {"page_count", or_null(engine.page_count(path))}};
    }
    matches.push_back(std::move(match));
  }
  CitationOutcome outcome = CitationOutcome::linked;
  if (found->empty()) outcome = engine.in_bates_mode() ? CitationOutcome::not_in_production : CitationOutcome::no_file;
  return {{"text", text}, {"outcome", outcome_name(outcome)}, {"matches", matches}};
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
  LinkSettings settings;
  settings.mode = options.bates_prefix.empty() ? LinkMode::exhibit : LinkMode::bates;
  settings.bates_prefix = options.bates_prefix;
  settings.exhibit_folder = folder;
  CitationEngine engine(options.excel ? LinkerKind::excel : LinkerKind::word);
  engine.set_page_counter(office::pdf_page_count);
  throw_if_failed(engine.configure(settings));

  const PathStyle style = native_path_style();
  std::optional<std::string> document_folder;
  if (document) document_folder = fs::path(*document).parent_path().string();
  auto link_path = [&](const std::string& path) {
    return options.excel ? excel_link_path(document, document, path, style)
                         : word_link_path(document, document_folder, path, style);
  };
  for (const std::string& text : options.texts) print_line(resolve_text(engine, text, link_path));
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

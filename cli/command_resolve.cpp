// parvello-cli resolve: which files would a run link these citations to?
//
// Prints one JSON object per citation, one per line:
//   {"text": TEXT, "kind": KIND, "outcome": OUTCOME,
//    "matches": [{"path": ABSOLUTE_PATH, "link": LINK_PATH, "page_count": N}]}
// with "page" and "bates_number" added to the linked match when it has
// them. The citation of a TEXT is the one a run would link: the first that
// names a file, else the first found. OUTCOME is what a run would make of
// it ("linked", "no_file", "not_in_production", ...); "page_count" is null
// for a file that is no readable PDF. The styles and their resolution are
// the run's own (link/style_registry.h), so every style a run knows is
// answered for.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/linking_run.h"
#include "core/link_paths.h"
#include "link/style_registry.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_link_list.h"

namespace parvello::cli {

namespace {

using nlohmann::json;

struct ResolveOptions {
  bool excel = false;
  std::string bates_prefix;
  std::string folder;
  std::string document;
  std::vector<std::string> texts;
};

json or_null(const std::optional<long long>& value) { return value ? json(*value) : json(nullptr); }

// The citation a run would take from the text, resolved: the first that
// names a file, else the first that is more than a guess.
struct Answer {
  std::optional<Citation> citation;
  Resolution resolution;
};

// Each text is read as a unit of its own, style after style as a run reads
// a unit.
Answer resolve_text(std::vector<std::unique_ptr<CitationStyle>>& styles, const std::string& text) {
  std::vector<ScannedUnit> units = {ScannedUnit{Story::body, 1, text, {}}};
  std::vector<std::string> exhibit_names;
  ScanContext context{units, exhibit_names};
  Answer answer;
  for (auto& style : styles) {
    if (!style->may_cite(text)) continue;
    for (Citation& citation : style->find(text, context)) {
      Result<Resolution> resolved = style->resolve(citation);
      throw_if_failed(resolved.status());
      if (!resolved->matches.empty()) return {citation, std::move(resolved).value()};
      if (!answer.citation && !citation.tentative) answer = {citation, *resolved};
      units.back().citations.push_back({std::move(citation), std::move(resolved).value()});
    }
  }
  return answer;
}

class Resolver {
 public:
  Resolver(const ResolveOptions& options, PageCounts& counts) : options_(options), counts_(counts) {
    if (!options.document.empty()) document_ = absolute(options.document);
  }

  json answer_json(const std::string& text, const Answer& answer, LinkMode mode) {
    json matches = json::array();
    const Resolution& resolution = answer.resolution;
    for (const std::string& path : resolution.matches) {
      json match = {{"path", path}, {"link", link_path(path)}, {"page_count", or_null(counts_.pages_of(path))}};
      if (matches.empty() && resolution.page) match["page"] = *resolution.page;
      if (matches.empty() && answer.citation && answer.citation->number) {
        match["bates_number"] = *answer.citation->number;
      }
      matches.push_back(std::move(match));
    }
    CitationOutcome outcome = resolution.outcome;
    if (!answer.citation) outcome = mode == LinkMode::bates ? CitationOutcome::not_in_production : CitationOutcome::no_file;
    return {{"text", text},
            {"kind", answer.citation ? json(answer.citation->kind) : json(nullptr)},
            {"outcome", outcome_name(outcome)},
            {"matches", matches}};
  }

 private:
  std::string link_path(const std::string& path) const {
    const PathStyle style = native_path_style();
    if (options_.excel) return excel_link_path(document_, document_, path, style);
    std::optional<std::string> folder;
    if (document_) folder = folder_of(*document_, style.flavour);
    return word_link_path(document_, folder, path, style);
  }

  const ResolveOptions& options_;
  PageCounts& counts_;
  std::optional<std::string> document_;
};

void print_line(const json& object) {
  std::cout << object.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
}

int run_resolve(const ResolveOptions& options) {
  Env& env = office::system_env();
  LinkOptions link;
  link.mode = options.bates_prefix.empty() ? LinkMode::exhibit : LinkMode::bates;
  link.bates_prefix = options.bates_prefix;
  link.exhibit_folder = options.folder;
  check_folder(options.folder, env);
  Result<LinkSettings> settings = LinkSettings::check(link);
  throw_if_failed(settings.status());

  PageCounts counts;
  counts.set_counter(office::pdf_page_count);
  const StyleContext context{*settings, options.excel ? LinkerKind::excel : LinkerKind::word, env, counts};
  Result<std::vector<std::unique_ptr<CitationStyle>>> styles = styles_in_force(context);
  throw_if_failed(styles.status());
  Resolver resolver(options, counts);
  for (const std::string& text : options.texts) {
    print_line(resolver.answer_json(text, resolve_text(*styles, text), settings->mode()));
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

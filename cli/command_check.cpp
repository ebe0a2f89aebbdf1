// parvello-cli check: are the links of a document, workbook or PDF sound?
//
//   parvello-cli check FILE [--portable] [--json]
//   parvello-cli check --court NAME FILE.pdf... [--json]
//
// Lists every link of FILE (.docx, .xlsx or PDF) with its target and what is
// wrong with it, if anything: a target that does not exist (or is not a
// regular file), page 0 or a page past the end of the target PDF, an
// absolute path or "file://" URL, an internal link to a missing page, and
// with --portable a path leaving the file's folder. Then the active content
// of the file, when it is a PDF, and of the PDFs it links to. This is the
// check to run before filing, on our outputs and on anyone else's. Exit 0
// when every link is sound and no active content was found, 1 otherwise (or
// when the file cannot be read), 2 for a file of another kind.
//
// With --court, the check is the court's preflight instead (filing/preflight.h):
// each PDF against the profile NAME ("parvello-cli courts" lists them), one
// line "FILE: PROBLEM" per problem, or "FILE: meets NAME". Exit 0 when every
// file meets the profile, 1 otherwise; 2 for an unknown profile or a file
// that is not a PDF.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/court_option.h"
#include "cli/link_check.h"
#include "core/text.h"
#include "filing/preflight.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

// The exit code for a file of a kind the check does not read.
constexpr int kUsageError = 2;

struct CheckCommand {
  std::vector<std::string> files;
  CheckOptions check;
  bool json = false;
  std::optional<std::string> court;  // the preflight's profile, when --court was given
};

json optional_json(const std::optional<long long>& value) { return value ? json(*value) : json(nullptr); }

json to_json(const std::string& file, const LinkCheck& check, int unsound) {
  json list = json::array();
  for (const CheckedLink& link : check.links) {
    json problems = json::array();
    for (const LinkProblem& problem : link.problems) problems.push_back({{"code", problem.code}, {"message", problem.message}});
    list.push_back({{"location", link.location},
                    {"text", link.text.empty() ? json(nullptr) : json(link.text)},
                    {"target", link.target},
                    {"kind", kind_name(link.kind)},
                    {"file", link.file ? json(*link.file) : json(nullptr)},
                    {"page", optional_json(link.page)},
                    {"page_count", optional_json(link.page_count)},
                    {"problems", problems}});
  }
  json active = json::array();
  for (const FoundActiveContent& piece : check.active_content) {
    active.push_back({{"file", piece.file}, {"page", piece.page > 0 ? json(piece.page) : json(nullptr)},
                      {"what", piece.what}});
  }
  return {{"file", file},
          {"links", list},
          {"sound", static_cast<int>(check.links.size()) - unsound},
          {"with_problems", unsound},
          {"active_content", active}};
}

// "page 2 of /x/Ex. 5.pdf", "the document /x/Ex. 5.pdf"
std::string where(const FoundActiveContent& piece) {
  return piece.page > 0 ? "page " + std::to_string(piece.page) + " of " + piece.file : "the document " + piece.file;
}

void print_lines(const std::string& file, const LinkCheck& check, int unsound) {
  const std::vector<CheckedLink>& links = check.links;
  std::cout << file << ": " << links.size() << (links.size() == 1 ? " link" : " links") << "\n";
  for (const CheckedLink& link : links) {
    const char* verdict = !link.problems.empty()       ? "problem"
                          : link.kind == LinkKind::web ? "web"
                                                       : "ok";
    std::cout << "  " << verdict << "  " << link.location << "  "
              << (link.kind == LinkKind::internal ? "page " + (link.page ? std::to_string(*link.page) : "?")
                                                  : link.target);
    for (const LinkProblem& problem : link.problems) std::cout << " — " << problem.message;
    if (link.kind == LinkKind::web || link.kind == LinkKind::other) std::cout << " (not followed)";
    std::cout << "\n";
  }
  std::cout << links.size() - static_cast<std::size_t>(unsound) << " sound, " << unsound << " with problems\n";
  if (check.active_content.empty()) return;
  for (const FoundActiveContent& piece : check.active_content) {
    std::cout << "  active content  " << where(piece) << " — " << piece.what << "\n";
  }
  std::cout << check.active_content.size() << " pieces of active content (a filing PDF leaves them out)\n";
}

std::string absolute_file(const std::string& given) {
  std::error_code ec;
  if (!fs::is_regular_file(given, ec)) throw std::runtime_error("File does not exist: " + given);
  return fs::absolute(given).lexically_normal().string();
}

int run_preflight(const CheckCommand& options) {
  const filing::CourtProfile profile = court_profile_option(*options.court);
  if (options.check.portable) throw UsageError("--portable checks links; it cannot be used with --court");
  std::vector<std::string> files;
  for (const std::string& given : options.files) {
    if (to_lower_ascii(fs::path(given).extension().string()) != ".pdf") {
      throw UsageError("--court checks PDF files; not a PDF file: " + given);
    }
    files.push_back(absolute_file(given));
  }
  bool all_pass = true;
  json report = json::array();
  for (const std::string& file : files) {
    const std::vector<std::string> problems = filing::preflight_pdf(file, profile);
    all_pass = all_pass && problems.empty();
    if (options.json) {
      report.push_back({{"file", file}, {"problems", problems}});
      continue;
    }
    if (problems.empty()) std::cout << file << ": meets " << profile.name << "\n";
    for (const std::string& problem : problems) std::cout << file << ": " << printable_text(problem) << "\n";
  }
  if (options.json) {
    const json out = {{"court", profile.name}, {"files", report}};
    std::cout << out.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  }
  return all_pass ? 0 : 1;
}

int run_check(const CheckCommand& options) {
  if (options.court) return run_preflight(options);
  if (options.files.size() != 1) throw UsageError("check takes one FILE; several PDFs only with --court");
  const std::string file = absolute_file(options.files.front());
  LinkCheck check;
  try {
    check = check_links(file, options.check);
  } catch (const std::invalid_argument& error) {
    std::cerr << error.what() << "\n";
    return kUsageError;
  }
  int unsound = 0;
  for (const CheckedLink& link : check.links) unsound += link.problems.empty() ? 0 : 1;
  if (options.json) {
    std::cout << to_json(file, check, unsound).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  } else {
    print_lines(file, check, unsound);
  }
  return unsound == 0 && check.active_content.empty() ? 0 : 1;
}

}  // namespace

Command add_check_command(CLI::App& app) {
  auto options = std::make_shared<CheckCommand>();
  CLI::App* sub = app.add_subcommand(
      "check", "Check the links of a .docx, .xlsx or PDF, or PDFs against a court's rules, before filing");
  sub->add_option("FILE", options->files,
                  "The document, workbook or PDF (with --court, one or more PDFs); it is only read")
      ->required();
  sub->add_flag("--portable", options->check.portable,
                "The file and its targets are to stay in one folder tree: a link leaving it is a problem");
  sub->add_flag("--json", options->json, "Print the result as one JSON object");
  auto court = std::make_shared<std::string>();
  CLI::Option* court_option = sub->add_option(
      "--court", *court, "Check the PDFs against this court's profile instead (see: parvello-cli courts)");
  return {sub, [options, court, court_option] {
            if (court_option->count() > 0) options->court = *court;
            return run_check(*options);
          }};
}

}  // namespace parvello::cli

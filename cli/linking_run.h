// What `parvello-cli word` and `parvello-cli excel` share: the options of one
// linking run, the settings and outputs checked before anything is written,
// the run itself (link/run.h) with a progress bar, and the summary line and
// JSON report read from its outcome.
//
//   run_linking_command(options, kind, column)
//     the exit code: 0 success, 1 the filing PDF asked for could not be
//     built; throws std::runtime_error with the error line for any other
//     failure (settings, input, outputs, the document, the PDF)
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/filing_run.h"
#include "core/linkable_document.h"
#include "core/status.h"
#include "link/outputs.h"
#include "link/run.h"

namespace parvello::cli {

struct LinkingOptions {
  std::string input;
  std::string folder;
  std::optional<std::string> bates_prefix;
  bool pages = false;  // the common page forms
  std::optional<std::string> page_example;
  std::optional<std::string> page;
  bool hidden_links = false;
  std::string output;
  std::string pdf;
  bool no_pdf = false;
  std::string report;
  FilingCommandOptions filing;
  bool force = false;  // outputs that exist may be replaced
  std::string record;  // the record folder
  std::vector<std::string> styles;  // the record's citation styles
  std::string styles_file;
};

// Adds INPUT and the options both runs take to `sub`.
void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help);

// Refuses a Bates prefix that cannot be used (not valid UTF-8) while the
// command line is read, so that it ends as a usage error.
CLI::Validator bates_prefix_validator();

std::string absolute(const std::string& path);

// `column` is the workbook's column for an Excel run.
int run_linking_command(const LinkingOptions& options, LinkerKind kind, std::optional<long> column);

// Throws "Folder does not exist: {folder}" or "{folder} is not a folder".
void check_folder(const std::string& folder, Env& env);

// Throws the failure, if it is one, as the message of the error line.
void throw_if_failed(const Status& status, std::string_view context = "");

// Draws "[####    ] 40% <status>" over the current line of standard error.
void draw_progress_bar(int percent, const std::string& status);

// The report: the run's settings and outputs, the links, the citations
// without a file, the PDF and its link count, the warnings (the filing
// PDF's among them), every citation, and the filing PDF (null when none
// was asked for).
nlohmann::json run_report(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome,
                          const nlohmann::json& filing);

}  // namespace parvello::cli

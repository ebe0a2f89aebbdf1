// What `parvello-cli word` and `parvello-cli excel` share: the options of a
// linking command, the settings and outputs checked before anything is
// written, the run of one document (link/run.h) with a progress bar, and the
// summary line and JSON report read from its outcome. The loop over the
// command's documents is linking_batch.h.
//
//   checked_settings(options, env)   the settings; throws UsageError or the
//                                    error line (a missing exhibit folder)
//   check_input(input, env)          throws when it is not a file
//   planned_outputs(...)             the document's outputs; throws when one
//                                    is refused or exists (without --force)
//   link_document(...)               the exit code: 0 success, 1 the filing
//                                    PDF asked for could not be built; throws
//                                    UsageError or std::runtime_error with the
//                                    error line for any other failure (the
//                                    document, its outputs, the PDF)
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
  std::vector<std::string> inputs;
  std::string folder;
  std::optional<std::string> bates_prefix;
  bool pages = false;  // the common page forms
  std::optional<std::string> page_example;
  std::optional<std::string> page;
  bool hidden_links = false;
  std::string output;
  std::string output_dir;  // the outputs by their default names, here
  std::string pdf;
  bool no_pdf = false;
  std::string report;
  FilingCommandOptions filing;
  bool force = false;  // outputs that exist may be replaced
  std::string record;  // the record folder
  std::vector<std::string> styles;  // the record's citation styles
  std::string styles_file;
};

// Which of the command's documents is being linked, for the progress bar.
struct DocumentTurn {
  std::size_t number = 1;
  std::size_t count = 1;
};

// Adds INPUT... and the options both runs take to `sub`.
void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help);

// Refuses a Bates prefix that cannot be used (not valid UTF-8) while the
// command line is read, so that it ends as a usage error.
CLI::Validator bates_prefix_validator();

std::string absolute(const std::string& path);

// The settings every document of the command is linked with, checked as
// the desktop run checks them and with its messages.
LinkSettings checked_settings(const LinkingOptions& options, Env& env);

void check_input(const std::string& input, Env& env);

// The outputs of the document `input` (absolute) with their defaults filled
// in: the document beside the input or in --output-dir, the PDF beside the
// output and named after it.
OutputPaths planned_outputs(const LinkingOptions& options, LinkerKind kind, LinkMode mode, const std::string& input);

// Links `input` (absolute) into `paths`; `column` is the workbook's column for
// an Excel run. When a report was asked for, `report` holds the document's
// before a failure of its PDF is thrown.
int link_document(const LinkingOptions& options, LinkerKind kind, std::optional<long> column,
                  const LinkSettings& settings, const std::string& input, const OutputPaths& paths,
                  DocumentTurn turn, nlohmann::json& report);

// Throws "Folder does not exist: {folder}" or "{folder} is not a folder".
void check_folder(const std::string& folder, Env& env);

// Throws the failure, if it is one, as the message of the error line.
void throw_if_failed(const Status& status, std::string_view context = "");

// Draws "[####    ] 40% <label><status>" over the current line of standard
// error; the status is cut to what the label leaves of the line.
void draw_progress_bar(int percent, const std::string& status, const std::string& label = "");

// The report: the run's settings and outputs, the links, the citations
// without a file, the PDF and its link count, the warnings (the filing
// PDF's among them), every citation, and the filing PDF (null when none
// was asked for).
nlohmann::json run_report(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome,
                          const nlohmann::json& filing);

}  // namespace parvello::cli

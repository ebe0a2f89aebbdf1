// What `parvello-cli word` and `parvello-cli excel` share: the options of one
// linking run, the desktop run's checks of its settings (giving one
// LinkSettings value), the output paths checked against the input before
// anything is written, the progress bar, and the summary line and JSON report
// that both read from the linker's RunOutcome.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_settings.h"
#include "core/run_outcome.h"
#include "core/status.h"

#include "cli/filing_run.h"

namespace parvello::cli {

struct LinkingOptions {
  std::string input;
  std::string folder;
  std::optional<std::string> bates_prefix;
  std::optional<std::string> page_example;
  std::optional<std::string> page;
  bool hidden_links = false;
  std::string output;
  std::string pdf;
  bool no_pdf = false;
  std::string report;
  FilingOptions filing;
  bool force = false;  // outputs that exist may be replaced
};

// Adds INPUT and the options both runs take to `sub`.
void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help);

// The run's settings once checked, as the desktop run checks them and with
// its messages; the exhibit folder must exist and the input must be a file.
// Throws std::runtime_error with the message.
LinkSettings check_settings(const LinkingOptions& options);

// Refuses a Bates prefix that cannot be used (not valid UTF-8) while the
// command line is read, so that it ends as a usage error.
CLI::Validator bates_prefix_validator();

std::string absolute(const std::string& path);

// The output paths of a run, with their defaults filled in.
struct OutputPaths {
  std::string output;
  std::optional<std::string> pdf;
  std::optional<std::string> report;
  std::optional<std::string> filing;  // the filing PDF, when asked for
};

// Fills in the defaults (the output beside the input, the PDF beside the
// output and named after it) and refuses what check_output_plan refuses, an
// output that exists unless --force was given, and a filing PDF over the
// input or another output.
OutputPaths plan_outputs(const LinkingOptions& options, const std::string& input, const std::string& default_output);

// After the scan: throws its failure, warns of its page warnings, and
// refuses an output that would replace a file the document now links to.
void check_scan(const RunOutcome& outcome, const std::vector<std::string>& page_warnings, const std::string& input,
                const OutputPaths& paths);

// Draws "[####    ] 40% <status>" over the current line of standard error.
void draw_progress_bar(int percent, const std::string& status);
bool progress_bar_wanted();  // standard error is a terminal
// The part of the bar the scan fills: all of it, or a fifth when a PDF
// follows, for the export takes most of a run's time.
int scan_share_of_bar(const OutputPaths& paths);

// Once the document is saved: its PDF through `export_pdf` (the bar, when
// shown, covering the export), the filing PDF when asked for, then
// finish_run with `outcome`, read after the export.
int export_and_finish(const LinkingOptions& options, const std::string& input, const OutputPaths& paths,
                      const std::string& bates_prefix, bool bar,
                      const std::function<void(const std::string& pdf)>& export_pdf, const RunOutcome& outcome);

// Throws the run's failure, if it has one, as the message of the error line.
void throw_if_failed(const Status& status, std::string_view context = "");

// Warns on standard error of the run's warnings and the filing PDF's; writes
// the report when one was asked for (atomically); prints the outcome's
// summary line with the output (and what became of the filing PDF); then
// throws "Could not write PDF PATH: REASON" (saying the document was kept)
// when a PDF was asked for and not written. Returns the run's exit code
// otherwise: 1 when the filing PDF asked for could not be built, 3 when it
// is incomplete, else 0.
int finish_run(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome,
               const nlohmann::json& filing = nullptr);

// The report: the run's settings and outputs, the links, the citations
// without a file, the PDF and its link count, the warnings (the filing
// PDF's among them), every citation, and the filing PDF (null when none
// was asked for).
nlohmann::json run_report(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome,
                          const nlohmann::json& filing);

// Cleans a linker up however the run ends.
template <typename Linker>
struct CleanupGuard {
  Linker& linker;
  ~CleanupGuard() { linker.cleanup(); }
};

}  // namespace parvello::cli

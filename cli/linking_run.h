// What `parvello-cli word` and `parvello-cli excel` share: the options of one
// linking run, the desktop run's checks of its settings, the output paths
// checked against the input before anything is written, the progress bar and
// the JSON report.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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
};

// Adds INPUT and the options both runs take to `sub`.
void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help);

// The run's settings once checked: what the desktop run hands the linker.
struct LinkingSettings {
  bool bates = false;
  std::string prefix;
  bool page_automation = false;
  std::string example;
  long long page = 0;
};

// The desktop run's checks of the mode and page settings, with its messages.
LinkingSettings check_settings(const LinkingOptions& options);

// The input file and the exhibit folder must exist.
void check_input_and_folder(const LinkingOptions& options);

std::string absolute(const std::string& path);

// The output paths of a run, with their defaults filled in.
struct OutputPaths {
  std::string output;
  std::optional<std::string> pdf;
  std::optional<std::string> report;
};

// Fills in the defaults (the output beside the input, the PDF beside the
// output) and refuses an output that is the input or another output.
OutputPaths plan_outputs(const LinkingOptions& options, const std::string& input,
                         const std::string& default_output, const std::string& default_pdf_name);

// Draws "[####    ] 40% <status>" over the current line of standard error.
void draw_progress_bar(int percent, const std::string& status);
bool progress_bar_wanted();  // standard error is a terminal

// The number of link annotations of a written PDF, or null with a warning.
nlohmann::json pdf_link_count(const std::string& pdf);

// What a run did, for its report and its summary line.
struct RunOutcome {
  bool bates = false;
  int links_added = 0;
  nlohmann::json links = nlohmann::json::array();
  nlohmann::json unmatched = nlohmann::json::array();
  nlohmann::json pdf = nullptr;        // the PDF written, or null
  nlohmann::json pdf_links = nullptr;  // its link annotations, or null
  nlohmann::json filing = nullptr;     // the filing PDF, when one was asked for
};

// Writes the report when one was asked for (atomically), then prints
// "N links added; M citations without a file; output: PATH" (and what
// became of the filing PDF). Returns the run's exit code: 1 when the filing
// PDF asked for could not be built, else 0.
int finish_run(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome);

// Cleans a linker up however the run ends.
template <typename Linker>
struct CleanupGuard {
  Linker& linker;
  ~CleanupGuard() { linker.cleanup(); }
};

}  // namespace parvello::cli

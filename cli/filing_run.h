// The filing PDF of a `word` or `excel` run: the options that ask for it,
// the check of its path with the run's other outputs, and building it once
// the run's PDF exists.
//
//   --filing-pdf FILE              the document's PDF and every exhibit it cites, in one file
//   --exhibit-order cited|number   exhibit order (default: number; Bates productions keep Bates order)
//   --slip-sheets                  a sheet "EXHIBIT 5" before each exhibit
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/run_outcome.h"

namespace parvello::cli {

struct OutputPaths;

struct FilingOptions {
  std::string path;
  std::string exhibit_order = "number";
  bool slip_sheets = false;
};

// Adds the options to `sub`; --filing-pdf needs the run's PDF, so it
// excludes `no_pdf`.
void add_filing_options(CLI::App* sub, FilingOptions& options, CLI::Option* no_pdf);

// The filing PDF's absolute path, or none when not asked for. Throws when it
// is the input or another output of the run.
std::optional<std::string> plan_filing_output(const FilingOptions& options, const std::string& input,
                                              const OutputPaths& paths);

// Builds the filing PDF from the run's PDF and citations; returns what the
// report says of it ({"error": ...} when it could not be built, "complete":
// false when it has problems).
nlohmann::json build_filing_for_run(const FilingOptions& options, const std::string& filing_path,
                                    const std::string& input, const std::string& bates_prefix,
                                    const RunOutcome& outcome);

// The run's warnings followed by the filing PDF's problems and warnings,
// each "filing PDF: FILE: MESSAGE".
std::vector<std::string> with_filing_warnings(const std::vector<std::string>& warnings, const nlohmann::json& filing);

// "; filing PDF: PATH (N pages, M exhibits)", with ", incomplete: …" for a
// filing with problems, or "" when none was asked for; for a failed one,
// what failed.
std::string filing_summary(const nlohmann::json& filing);

// The run's exit code as the filing PDF makes it: 1 when it could not be
// built, 3 when it is incomplete, else 0.
int filing_exit_code(const nlohmann::json& filing);

}  // namespace parvello::cli

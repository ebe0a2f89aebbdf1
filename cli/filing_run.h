// The filing PDF of a `word` or `excel` run: the options that ask for it,
// and what the summary line and the report say of it.
//
//   --filing-pdf FILE              the document's PDF and every exhibit it cites, in one file
//   --exhibit-order cited|number   exhibit order (default: number; Bates productions keep Bates order)
//   --slip-sheets                  a sheet "EXHIBIT 5" before each exhibit
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "link/run.h"
#include "office/pdf/filing_pdf.h"

namespace parvello::cli {

struct FilingCommandOptions {
  std::string path;
  std::string exhibit_order = "number";
  bool slip_sheets = false;

  FilingOptions options() const;
};

// Adds the options to `sub`; --filing-pdf needs the run's PDF, so it
// excludes `no_pdf`.
void add_filing_options(CLI::App* sub, FilingCommandOptions& options, CLI::Option* no_pdf);

// What the report says of the filing PDF ({"path", "error"} when it could
// not be built); warns on standard error of every exhibit left out and of
// a failure.
nlohmann::json filing_report(const std::string& path, const Result<office::FilingResult>& built);

// "; filing PDF: PATH (N pages, M exhibits)", or "" when none was asked for;
// for a failed one, what failed.
std::string filing_summary(const nlohmann::json& filing);

}  // namespace parvello::cli

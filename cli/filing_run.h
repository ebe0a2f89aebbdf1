// The filing PDF of a `word` or `excel` run: the options that ask for it,
// and what the report, the warnings, the summary line and the exit code
// say of it.
//
//   --filing-pdf FILE              the document's PDF and every exhibit and record file it cites, in one file
//   --exhibit-order cited|number   exhibit order (default: number; Bates productions keep Bates order)
//   --slip-sheets                  a sheet "EXHIBIT 5" before each exhibit
//   --court NAME                   keep to the court's caps (volumes) and
//                                  check the filing against its rules
//   --ocr                          searchable text for exhibit pages without any (OCRmyPDF)
//   --pdfa                         the filing written as PDF/A-2b
//
// These need --filing-pdf. With --ocr, the OCR tools are checked before
// anything is written: without them the command fails as a usage error
// naming the packages to install.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "filing/filing_pdf.h"
#include "link/run.h"

namespace parvello::cli {

struct FilingCommandOptions {
  std::string path;
  std::string exhibit_order = "number";
  bool slip_sheets = false;
  std::string court;  // "" for none
  bool ocr = false;
  bool pdfa = false;

  // Throws UsageError for an unknown court.
  FilingOptions options() const;
};

// Adds the options to `sub`; --filing-pdf needs the run's PDF, so it
// excludes `no_pdf`.
void add_filing_options(CLI::App* sub, FilingCommandOptions& options, CLI::Option* no_pdf);

// Throws UsageError naming the packages when --ocr is asked and its tools
// are not installed.
void check_filing_tools(const FilingCommandOptions& options);

// What the report says of the filing PDF: {"path", "error"} when it could
// not be built (said on standard error), "complete": false when it has
// problems.
nlohmann::json filing_report(const std::string& path, const Result<filing::FilingResult>& built);

// The run's warnings followed by the filing PDF's problems and warnings,
// each "filing PDF: FILE: MESSAGE".
std::vector<std::string> with_filing_warnings(const std::vector<std::string>& warnings, const nlohmann::json& filing);

// "; filing PDF: PATH (N pages, M exhibits[, K record files])", with ", incomplete: …" for a
// filing with problems, or "" when none was asked for; for a failed one,
// what failed.
std::string filing_summary(const nlohmann::json& filing);

// The run's exit code as the filing PDF makes it: 1 when it could not be
// built, 3 when it is incomplete, else 0.
int filing_exit_code(const nlohmann::json& filing);

}  // namespace parvello::cli

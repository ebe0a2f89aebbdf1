// The outputs of a run: where they go, what they are called by default,
// and the one check they all pass before anything is written.
//
// A run writes the linked document and, when asked, its PDF, a filing PDF
// and a report. The command line takes the paths from its options, the
// desktop program from its save choosers; both describe them as one
// OutputPaths, and the run checks them with office/files/output_plan.h
// (never the input, a linked file or another output of the run; a path a
// file can have) once the scan has found which files the document links to.
//
//   default_document_name(kind, mode, chosen)  "Brief_with_links.docx", ...
//   default_pdf_name(document_output)          the output's name with ".pdf"
//   check_outputs(chosen, paths, linked)       refused, naming the file and why
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/link_settings.h"
#include "core/linkable_document.h"
#include "core/run_outcome.h"

namespace parvello {

struct OutputPaths {
  std::string document;
  // How the user calls the linked document in messages: "output" on the
  // command line, "Word document" or "workbook" in the desktop program.
  std::string document_role = "output";
  std::optional<std::string> pdf;
  std::optional<std::string> filing;
  std::optional<std::string> report;
  // Whether the outputs may replace files already there (--force, or a save
  // chooser that asked). Without it, a file that appears at an output's
  // path while the run works is never replaced: the run fails instead.
  Replace replace = Replace::no;

  std::vector<std::string> all() const;
};

// The linked document's name, beside the chosen one: "{stem}_with_links.docx"
// or "{stem}_with_bates_links.docx" for a Word document,
// "{stem}_with_exhibit_links.xlsx" or "{stem}_with_bates_links.xlsx" for a
// workbook (always .xlsx: it is written without macros).
std::string default_document_name(LinkerKind kind, LinkMode mode, const std::string& chosen_path);

// The PDF is named after the document output: "Out.docx" gives "Out.pdf".
std::string default_pdf_name(const std::string& document_output);

// Refused when an output would replace the chosen document, a file the
// document links to (`linked_files`) or another output, or cannot be a file.
Status check_outputs(const std::string& chosen_path, const OutputPaths& paths,
                     const std::vector<std::string>& linked_files);

// The files the outcome's citations name, linked or not.
std::vector<std::string> linked_files(const RunOutcome& outcome);

}  // namespace parvello

/*
 * Derives default output names, gathers a run's output paths and hands them to the output plan
 * check. Default names are built from the stem of an existing path, while the check and the list
 * of paths take in only those optional outputs that are set.
 */
#include "link/outputs.h"

#include <filesystem>

#include "core/text.h"
#include "office/files/output_plan.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

constexpr const char* kWorkbookExtension = ".xlsx";

// A leading dot belongs to the stem.
std::string stem_of(const std::string& path) {
  // Only the last extension goes: "in/Brief.v2.docx" gives "Brief.v2", while ".docx" and "Brief"
  // come back whole.
  const std::string name = fs::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::vector<std::string> OutputPaths::all() const {
  std::vector<std::string> paths = {document};
  // The loop goes over pointers, so no optional is copied; the first dereference gives the
  // optional, the second its path.
  for (const auto* path : {&pdf, &filing, &report}) {
    if (*path) paths.push_back(**path);
  }
  return paths;
}

std::string default_document_name(LinkerKind kind, LinkMode mode, const std::string& chosen_path) {
  // With no chosen document the name still has a stem: a Word document in Bates mode becomes
  // "document_with_bates_links.docx".
  const std::string stem = chosen_path.empty() ? "document" : stem_of(chosen_path);
  if (kind == LinkerKind::excel) {
    return stem + (mode == LinkMode::bates ? "_with_bates_links" : "_with_exhibit_links") + kWorkbookExtension;
  }
  return stem + (mode == LinkMode::bates ? "_with_bates_links" : "_with_links") + ".docx";
}

std::string default_pdf_name(const std::string& document_output) { return stem_of(document_output) + ".pdf"; }

Status check_outputs(const std::string& chosen_path, const OutputPaths& paths,
                     const std::vector<std::string>& linked_files) {
  // The chosen document and the linked files are what the outputs are checked against. Each output
  // carries a role beside its path, and the document's role comes from the caller.
  office::OutputPlan plan{chosen_path, linked_files, {{paths.document_role, paths.document}}};
  if (paths.pdf) plan.outputs.push_back({"PDF", *paths.pdf});
  if (paths.report) plan.outputs.push_back({"report", *paths.report});
  if (paths.filing) plan.outputs.push_back({"filing PDF", *paths.filing});
  return office::check_output_plan(plan);
}

std::vector<std::string> linked_files(const RunOutcome& outcome) {
  std::vector<std::string> files;
  for (const CitationRecord& record : outcome.citations) {
    // Citations without a file are skipped. A file cited twice is listed twice.
    if (record.file) files.push_back(*record.file);
  }
  return files;
}

}  // namespace parvello

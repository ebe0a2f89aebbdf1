/*
 * Turns the outcome of a run into the request for its filing, leaving the exhibit order and the
 * slip sheets at their defaults.
 */
#include "office/pdf/filing_request.h"

#include <filesystem>

namespace parvello::office {

FilingRequest filing_request_for_run(const RunOutcome& outcome, const std::string& document,
                                     const std::string& bates_prefix, const std::string& output) {
  FilingRequest request;
  request.document_pdf = outcome.pdf_output.value_or("");
  request.document_title = std::filesystem::path(document).stem().string();
  for (const CitationRecord& record : outcome.citations) {
    // A linked record that lacks its target or its file adds no link.
    if (record.is_linked() && record.target && record.file) request.links.push_back({*record.target, *record.file});
  }
  request.bates_prefix = bates_prefix;
  request.output = output;
  return request;
}

}  // namespace parvello::office

#include "filing/filing_request.h"

#include <filesystem>

namespace parvello::filing {

FilingRequest filing_request_for_run(const RunOutcome& outcome, const std::string& document,
                                     const std::string& bates_prefix, const std::string& output) {
  FilingRequest request;
  request.document_pdf = outcome.pdf_output.value_or("");
  request.document_title = std::filesystem::path(document).stem().string();
  for (const CitationRecord& record : outcome.citations) {
    FilingCitation citation;
    citation.identifier = record.identifier.value_or("");
    if (record.file) {
      citation.file = *record.file;
      if (record.is_linked() && record.target) citation.target = *record.target;
    } else if (record.outcome != CitationOutcome::no_file || citation.identifier.empty()) {
      continue;  // a Bates number no production holds, or a citation that names nothing
    }
    request.citations.push_back(std::move(citation));
  }
  request.bates_prefix = bates_prefix;
  request.output = output;
  return request;
}

}  // namespace parvello::filing

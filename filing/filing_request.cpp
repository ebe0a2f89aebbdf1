/*
 * Turns a run's outcome into the request that build_filing_pdf takes. Citations keep the outcome's
 * order, while record files are gathered apart, one entry per file, sorted by the earliest record
 * page cited in each. The fields not set here, such as slip sheets and OCR, keep their defaults.
 */
#include "filing/filing_request.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace parvello::filing {

namespace {

// Where a record citation stands in the record.
using RecordPlace = std::tuple<std::string, long long, long long>;

// Compares by style, then volume, then page, so volume 2 page 900 comes before volume 3 page 1. A
// missing part counts as "" or 0.
RecordPlace place_of(const CitationRecord& record) {
  return {record.style.value_or(""), record.volume.value_or(0), record.page.value_or(0)};
}

// The record files of the run, each at the first record page cited in it.
std::vector<RecordFile> record_files_of(const RunOutcome& outcome) {
  std::map<std::string, RecordPlace> first_cited;
  for (const CitationRecord& record : outcome.citations) {
    // Page labels mark a record file; requiring them here also means at() below finds every file
    // kept.
    if (!record.file || !outcome.record_page_labels.count(*record.file)) continue;
    auto [found, added] = first_cited.emplace(*record.file, place_of(record));
    // Citations at pages 700 and then 12 leave the file at 12.
    if (!added) found->second = std::min(found->second, place_of(record));
  }
  std::vector<std::pair<RecordPlace, std::string>> ordered;
  for (const auto& [file, place] : first_cited) ordered.emplace_back(place, file);
  std::sort(ordered.begin(), ordered.end());
  std::vector<RecordFile> files;
  for (const auto& [place, file] : ordered) files.push_back({file, outcome.record_page_labels.at(file)});
  return files;
}

}  // namespace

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
      // An unlinked citation keeps its file with an empty target, so the exhibit still goes into
      // the filing.
      if (record.is_linked() && record.target) citation.target = *record.target;
    } else if (record.outcome != CitationOutcome::no_file || citation.identifier.empty()) {
      continue;  // a Bates number no production holds, or a citation that names nothing
    }
    request.citations.push_back(std::move(citation));
  }
  request.record_files = record_files_of(outcome);
  request.bates_prefix = bates_prefix;
  request.output = output;
  return request;
}

}  // namespace parvello::filing

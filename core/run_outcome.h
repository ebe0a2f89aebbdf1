// RunOutcome: what became of a Word or Excel run, as one value.
//
// The scan records every citation it found with what became of it; the save
// and the exports record the files they wrote and the reasons of any failure.
// The command line's summary and JSON report and the app's summary all read
// this value; nothing reads trace lines or message texts back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_settings.h"
#include "core/status.h"

namespace parvello {

enum class CitationOutcome {
  linked,             // a link to the file, with the page when one is known
  page_past_end,      // linked to the file without a page: the page lies past its end
  no_file,            // no exhibit file matches the citation
  not_in_production,  // a Bates number that no production PDF holds
  not_in_record,      // a record or transcript page that no file of the record holds
  skipped,            // not linked for the reason given
};

// "linked", "page_past_end", "no_file", "not_in_production", "not_in_record",
// "skipped".
std::string_view outcome_name(CitationOutcome outcome);

// The note of a citation whose page was written but not read: it is linked
// to its file alone.
inline constexpr const char* kPageNotUnderstood = "page not understood";

// One citation found by a scan.
struct CitationRecord {
  std::string kind;      // the style that found it: "exhibit", "bates", ...
  std::string location;  // "Paragraph 3", "Footnote 1", "Endnote 2", "Row 7", ...
  std::string text;      // the citation as written
  std::optional<std::string> identifier;  // exhibit citations
  std::optional<long long> bates_number;  // Bates citations
  std::optional<std::string> style;       // record and transcript citations: "ROA", "Tr"
  std::optional<long long> volume;
  std::optional<long long> line;
  CitationOutcome outcome = CitationOutcome::no_file;
  std::optional<std::string> target;  // the link target written
  std::optional<std::string> file;    // the linked file's absolute path
  std::optional<long long> page;
  std::optional<long long> page_count;
  std::optional<std::string> reason;  // why a citation was skipped, or why its page was left out
  std::optional<std::string> note;    // what the user should check: "page not understood"

  // Whether the citation got a link (with or without its page).
  bool is_linked() const {
    return outcome == CitationOutcome::linked || outcome == CitationOutcome::page_past_end;
  }
};

struct RunOutcome {
  LinkMode mode = LinkMode::exhibit;
  std::vector<CitationRecord> citations;  // in document order
  std::vector<std::string> warnings;      // things the user should know; the run went on
  // The record files linked, each with the label of each page, its record
  // number ("ROA.123") or "" where the record gives it none: what the filing
  // PDF labels their pages with.
  std::map<std::string, std::vector<std::string>> record_page_labels;
  Status status;                          // why the run or its main output failed; ok otherwise

  std::optional<std::string> document_output;  // the linked document, when written
  std::optional<std::string> pdf_output;       // its PDF, when written
  Status pdf_status;                           // why the PDF was not written

  bool ok() const { return status.ok(); }
  int count(CitationOutcome outcome) const;
  // Citations that got a link (with or without a page).
  int links() const { return count(CitationOutcome::linked) + count(CitationOutcome::page_past_end); }
  // The targets of those links, in document order.
  std::vector<std::string> link_targets() const;
  // Citations that named nothing to link: no exhibit file, no page of the
  // production or of the record.
  int unmatched() const {
    return count(CitationOutcome::no_file) + count(CitationOutcome::not_in_production) +
           count(CitationOutcome::not_in_record);
  }
  // Citations that carry this note.
  int noted(std::string_view note) const;
  // The first failure of the run is its status; later ones become warnings.
  void fail(Status failure);
  // One line of counts: "3 links added; 1 citation without a file", then,
  // when there are any, the numbers not in the production, the pages not in
  // the record, the pages past the end, the pages not understood and the
  // skipped citations.
  std::string summary() const;
};

}  // namespace parvello

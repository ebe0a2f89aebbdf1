// The rows of the review: one per citation of a run, in the columns the
// review table shows and the CSV file holds. Both take their headers and
// cell texts from here, so the table and the file always agree.
//
//   citation_cell(record, column)  the text of one cell ("" when unknown)
//   cited_name(record)             what a citation names: "Ex. 4",
//                                  "Bates 123", "ROA.88"; "" when unknown
//   citations_csv(records)         the CSV text of a header row and one row
//                                  per record
//   save_citations_csv(env, path, records)
//     writes that text whole or not at all; io_error naming the file when
//     it cannot be written.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "core/run_outcome.h"
#include "core/status.h"

namespace parvello {

enum class CitationColumn { location, text, outcome, target, page, page_count, file, reason, details };

// The columns the review table shows, in order: the citation, what became
// of it and, last, its details (for a skipped citation what it cites, then
// the reason and any note). The CSV has the file and the reason instead.
inline constexpr std::array<CitationColumn, 7> kTableColumns = {
    CitationColumn::location, CitationColumn::text, CitationColumn::outcome, CitationColumn::target,
    CitationColumn::page,     CitationColumn::page_count, CitationColumn::details};
inline constexpr std::array<CitationColumn, 8> kCsvColumns = {
    CitationColumn::location, CitationColumn::text, CitationColumn::outcome, CitationColumn::target,
    CitationColumn::page,     CitationColumn::page_count, CitationColumn::file, CitationColumn::reason};

std::string citation_header(CitationColumn column);
std::string citation_cell(const CitationRecord& record, CitationColumn column);

// "Linked", "Page past end", "No file", "Not in production", "Skipped".
std::string outcome_label(CitationOutcome outcome);

std::string cited_name(const CitationRecord& record);

// Whether the citation got a link (to its page or, past the file's end, to
// the file alone).
bool is_linked(CitationOutcome outcome);

// One CSV field: quoted when it holds a comma, a quote or a line break, with
// quotes doubled. A text that a spreadsheet would take for a formula (it
// begins with "=", "+", "-", "@", a tab or a carriage return) gets a leading
// apostrophe, so opening the file runs nothing a document smuggled in.
std::string csv_field(std::string_view text);

// UTF-8 with a byte-order mark (spreadsheets then read it as UTF-8) and
// CRLF line ends; numbers are written as numbers.
std::string citations_csv(const std::vector<const CitationRecord*>& records);

Status save_citations_csv(Env& env, const std::string& path, const std::vector<const CitationRecord*>& records);

}  // namespace parvello

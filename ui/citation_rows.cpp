/*
 * Turns citation records into display text and into a CSV file. citation_cell gives the text of
 * one cell by column, and citations_csv walks kCsvColumns once for the header and again for each
 * record, so headers and cells stay in the same order. Text passes through csv_field before
 * append_row joins it. The whole file is built in memory before save_citations_csv hands it to the
 * Env, and no state is kept between calls.
 */
#include "ui/citation_rows.h"

namespace parvello {

namespace {

// An empty optional gives an empty cell, which keeps an unknown page apart from page 0, printed as
// "0".
std::string number_text(const std::optional<long long>& number) {
  return number ? std::to_string(*number) : std::string();
}

// citations_csv writes these columns without csv_field: a negative number begins with "-" and
// would otherwise get an apostrophe that turns it into text. Their cells come from number_text, so
// they hold nothing that needs quoting.
bool is_number_column(CitationColumn column) {
  return column == CitationColumn::page || column == CitationColumn::page_count;
}

// A text whose first character makes a spreadsheet read it as a formula.
bool reads_as_formula(std::string_view text) {
  // The empty test has to come first, because front() on an empty view is undefined.
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Fields are joined as they stand, so the caller must have escaped them already; a raw comma here
// would shift the cells after it.
void append_row(std::string& csv, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += ',';
    csv += fields[i];
  }
  csv += "\r\n";
}

// A skipped citation's text may not show what it cites ("3–5" cites Ex. 4);
// the reason and the note say what to check.
std::string details_text(const CitationRecord& record) {
  std::vector<std::string> parts;
  if (record.outcome == CitationOutcome::skipped && !cited_name(record).empty()) parts.push_back(cited_name(record));
  if (record.reason) parts.push_back(*record.reason);
  if (record.note) parts.push_back(*record.note);
  std::string text;
  // The separator is added only once text holds something. A skipped record with identifier "4",
  // the reason "range" and no note gives "Ex. 4: range".
  for (const std::string& part : parts) text += (text.empty() ? "" : ": ") + part;
  return text;
}

}  // namespace

// The first kind that is known wins: identifier, then Bates number, then style with page.
std::string cited_name(const CitationRecord& record) {
  if (record.identifier) return "Ex. " + *record.identifier;
  if (record.bates_number) return "Bates " + std::to_string(*record.bates_number);
  // Style and page are both needed, the volume is optional: "ROA", volume 2 and page 88 give "ROA
  // 2:88", and without the volume "ROA 88".
  if (record.style && record.page) {
    return *record.style + " " + (record.volume ? std::to_string(*record.volume) + ":" : "") + std::to_string(*record.page);
  }
  return "";
}

std::string outcome_label(CitationOutcome outcome) {
  // Without a default case a compiler can warn when a new outcome has no label here.
  switch (outcome) {
    case CitationOutcome::linked: return "Linked";
    case CitationOutcome::page_past_end: return "Page past end";
    case CitationOutcome::no_file: return "No file";
    case CitationOutcome::not_in_production: return "Not in production";
    case CitationOutcome::not_in_record: return "Not in record";
    case CitationOutcome::skipped: return "Skipped";
  }
  return "Skipped";
}

bool is_linked(CitationOutcome outcome) {
  return outcome == CitationOutcome::linked || outcome == CitationOutcome::page_past_end;
}

std::string citation_header(CitationColumn column) {
  switch (column) {
    case CitationColumn::location: return "Location";
    case CitationColumn::text: return "Text";
    case CitationColumn::outcome: return "Outcome";
    case CitationColumn::target: return "Target";
    case CitationColumn::page: return "Page";
    case CitationColumn::page_count: return "Page Count";
    case CitationColumn::file: return "File";
    case CitationColumn::reason: return "Reason";
    case CitationColumn::details: return "Details";
  }
  return "";
}

// The text comes back unescaped, fit for display; citations_csv does the escaping for the file.
std::string citation_cell(const CitationRecord& record, CitationColumn column) {
  switch (column) {
    case CitationColumn::location: return record.location;
    case CitationColumn::text: return record.text;
    case CitationColumn::outcome: return outcome_label(record.outcome);
    case CitationColumn::target: return record.target.value_or("");
    case CitationColumn::page: return number_text(record.page);
    case CitationColumn::page_count: return number_text(record.page_count);
    case CitationColumn::file: return record.file.value_or("");
    case CitationColumn::reason: return record.reason.value_or("");
    case CitationColumn::details: return details_text(record);
  }
  return "";
}

std::string csv_field(std::string_view text) {
  // The apostrophe goes in before the test for quoting, so it ends up inside the quotes: =A1,B1
  // becomes "'=A1,B1".
  std::string field = reads_as_formula(text) ? "'" + std::string(text) : std::string(text);
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The pointers are borrowed for the call and must not be null. An empty list still gives the
// header row.
std::string citations_csv(const std::vector<const CitationRecord*>& records) {
  // The byte-order mark has to stay the very first bytes, ahead of the header row.
  std::string csv = "\xEF\xBB\xBF";
  std::vector<std::string> fields;
  for (CitationColumn column : kCsvColumns) fields.push_back(csv_field(citation_header(column)));
  append_row(csv, fields);
  for (const CitationRecord* record : records) {
    // The vector is reused, so without this each row would repeat the header and the rows before
    // it.
    fields.clear();
    for (CitationColumn column : kCsvColumns) {
      const std::string cell = citation_cell(*record, column);
      fields.push_back(is_number_column(column) ? cell : csv_field(cell));
    }
    append_row(csv, fields);
  }
  return csv;
}

Status save_citations_csv(Env& env, const std::string& path, const std::vector<const CitationRecord*>& records) {
  // The chooser asked before a file was replaced.
  return env.write_file(path, citations_csv(records), Replace::yes);
}

}  // namespace parvello

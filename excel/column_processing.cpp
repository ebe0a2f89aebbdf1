// The column scan: every cell of the chosen column below the header row whose
// text names an exhibit file or a Bates page becomes a link to that file,
// relative to the chosen workbook's folder, showing the cell's own text.
//
// A link is made with a HYPERLINK formula; when Excel refuses the formula the
// sheet's Hyperlinks.Add makes it instead; when that fails too, the cell keeps
// its display text without a link. Every failure stays inside its row, and
// every cell that names something leaves a record in the run's outcome.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "excel/excel_linker.h"
#include "excel/value_text.h"
#include "office/opc/hyperlink_target.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// Rows looked at below the used range for data Excel does not count in it
// (values written by other programs), and at least this many rows in all.
constexpr long kRowsBeyondUsedRange = 10;
constexpr long kMinimumRowsScanned = 50;
// Row 1 holds the column headings.
constexpr long kFirstDataRow = 2;

constexpr const char* kFormulaMethod = "HYPERLINK formula";
constexpr const char* kAddMethod = "Hyperlinks.Add";

// Texts that mean "nothing here".
bool is_skip_text(const std::string& trimmed) {
  static const char* const kSkipTexts[] = {"", "none", "null", "#n/a", "#value!", "#ref!"};
  const std::string lower = to_lower_ascii(trimmed);
  return std::any_of(std::begin(kSkipTexts), std::end(kSkipTexts),
                     [&](const char* skip) { return lower == skip; });
}

bool holds_data(const excel::CellValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return false;
  return !is_skip_text(trim(excel::default_text_form(value)));
}

std::string doubled_quotes(const std::string& text) { return replace_all(text, "\"", "\"\""); }

std::string file_name_of(const std::string& path) { return fs::path(path).filename().string(); }

std::string row_name(long row) { return "Row " + std::to_string(row); }

}  // namespace

// The relative path of a linked file as a HYPERLINK formula must write it:
// a "#" or "%" of the file name escaped, so that readers take neither for a
// fragment or an escape (names without them keep their form).
std::string ExcelAutoLinker::link_text(const std::string& target_file, const PathStyle& style) const {
  return office::link_text_of_path(excel_link_path(original_excel_path_, excel_file_path_, target_file, style));
}

void ExcelAutoLinker::apply_hidden_style(excel::Range& cell) {
  cell.font().set_color(0);
  cell.font().set_underline(false);
}

// Writes the link by the first way Excel accepts; the error when none did,
// the cell then keeping its display text.
std::string ExcelAutoLinker::write_link(excel::Range& cell, const CellLink& link, std::optional<std::string>& method) {
  try {
    cell.set_formula("=HYPERLINK(\"" + doubled_quotes(link.link_target) + "\",\"" +
                     doubled_quotes(link.display_text) + "\")");
    if (use_black_hyperlinks_) apply_hidden_style(cell);
    method = kFormulaMethod;
    return "";
  } catch (const std::exception& formula_error) {
    trace(std::string("    HYPERLINK formula refused: ") + formula_error.what());
  }
  std::string error;
  try {
    worksheet_->hyperlinks().add(cell, link.link_target, link.display_text, link.screen_tip);
    if (use_black_hyperlinks_) apply_hidden_style(cell);
    method = kAddMethod;
    return "";
  } catch (const std::exception& add_error) {
    error = add_error.what();
  }
  try {
    cell.set_value(link.display_text);
    return error;
  } catch (const std::exception& value_error) {
    return std::string("All methods failed: ") + value_error.what();
  }
}

CitationRecord ExcelAutoLinker::make_link(long row, excel::Range& cell, const std::string& cell_text,
                                          const CellLink& link, CitationRecord record) {
  record.text = link.display_text;
  record.file = link.target_file;
  record.target = link.link_target;
  if (!record.page) record.page = link.page;
  std::string error;
  try {
    if (cell.hyperlinks().count() > 0) cell.hyperlinks().remove_all();
    error = write_link(cell, link, record.method);
  } catch (const std::exception& e) {
    trace("  ✗ Error creating hyperlink for '" + cell_text + "': " + e.what());
    error = e.what();
  }
  if (error.empty()) {
    linked_cells_.emplace_back(row, link);
    trace("  ✓ Row " + std::to_string(row) + ": linked to " + link.link_target + " (" + *record.method + ")");
  } else {
    record.outcome = CitationOutcome::skipped;
    record.method.reset();
    record.reason = error;
    trace("  ✗ Row " + std::to_string(row) + ": no link (" + error + ")");
  }
  return record;
}

// What a cell names: the file (or Bates page) to link, or none with the
// record saying why. An exhibit cell also gets the page written with its
// citation, checked later against the file. A folder that cannot be read
// gives its reason.
Result<std::optional<MatchItem>> ExcelAutoLinker::resolve_cell(const std::string& cell_text,
                                                               CitationRecord& record) const {
  record.outcome = CitationOutcome::no_file;
  if (in_bates_mode()) {
    std::vector<Regex> patterns = get_bates_patterns();
    std::optional<RegexMatch> cited = patterns.empty() ? std::nullopt : patterns.front().search(cell_text);
    if (!cited) return std::optional<MatchItem>();
    std::optional<BatesMatch> bates = resolve_bates_number(parse_ascii_digits(cited->group(1)), record);
    if (!bates) return std::optional<MatchItem>();
    return std::optional<MatchItem>(*bates);
  }
  Result<ExhibitLookup> lookup = look_up_exhibit(cell_text);
  if (!lookup.ok()) return lookup.status();
  if (lookup->citation) record.identifier = lookup->citation->identifier;
  if (lookup->files.empty()) return std::optional<MatchItem>();
  record.outcome = CitationOutcome::linked;
  if (lookup->citation) {
    record.page = find_page_of_citation(cell_text, lookup->citation->start, lookup->citation->identifier);
  }
  return std::optional<MatchItem>(lookup->files.front());
}

// The address and screen tip of a cell's link. A cited page past the end of
// its PDF is left out, and `record` says so.
ExcelAutoLinker::CellLink ExcelAutoLinker::plan_cell_link(const MatchItem& match, CitationRecord& record,
                                                          const PathStyle& style) const {
  CellLink link;
  if (const BatesMatch* bates = std::get_if<BatesMatch>(&match)) {
    link.target_file = bates->path;
    link.page = bates->page;
    link.link_target = link_text(link.target_file, style) + "#page=" + std::to_string(bates->page);
    link.screen_tip = "Bates " + std::to_string(bates->bates_number) + " - Page " + std::to_string(bates->page) +
                      " of " + file_name_of(link.target_file);
    record.page = bates->page;
    record.page_count = bates->page_count;
    return link;
  }
  link.target_file = std::get<std::string>(match);
  if (record.page) {
    const PageCheck check = check_page(link.target_file, *record.page);
    record.outcome = check.outcome;
    record.page_count = check.page_count;
    record.reason = check.reason;
    link.page = check.page;
  }
  link.link_target = link_text(link.target_file, style);
  link.screen_tip = "Link to " + file_name_of(link.target_file);
  if (link.page) {
    link.link_target += "#page=" + std::to_string(*link.page);
    link.screen_tip += " page " + std::to_string(*link.page);
  }
  return link;
}

// One cell: nothing for a cell that names nothing, else its record.
std::optional<CitationRecord> ExcelAutoLinker::process_cell(long row, long column, const PathStyle& style) {
  std::unique_ptr<excel::Range> cell = worksheet_->cells(row, column);
  const excel::CellValue value = cell->value();
  if (std::holds_alternative<std::monostate>(value)) {
    if (!cell->formula_not_calculated()) return std::nullopt;
    // A formula cell that holds no result reads as empty: it cannot be
    // linked, and the outcome says why.
    CitationRecord record;
    record.location = row_name(row);
    record.text = cell->address();
    record.outcome = CitationOutcome::skipped;
    record.reason = kFormulaNotCalculated;
    trace("  ⚠️ Row " + std::to_string(row) + ": skipped (" + *record.reason + ")");
    return record;
  }
  const std::string raw = trim(excel::default_text_form(value));
  if (is_skip_text(raw)) return std::nullopt;

  const std::string cell_text = strip_float_zero(raw);
  std::string display_text = cell_text;
  if (const double* number = std::get_if<double>(&value);
      number != nullptr && std::isfinite(*number) && std::trunc(*number) == *number) {
    display_text = excel::whole_number_text(*number);
  }

  CitationRecord record;
  record.location = row_name(row);
  record.text = cell_text;
  Result<std::optional<MatchItem>> match = resolve_cell(cell_text, record);
  if (!match.ok()) {
    outcome_.fail(match.status());
    record.outcome = CitationOutcome::skipped;
    record.reason = match.status().message();
  }
  if (!match.ok() || !*match) {
    trace("  ✗ No match found for '" + cell_text + "'");
    return record;
  }
  CellLink link = plan_cell_link(**match, record, style);
  link.display_text = display_text;
  return make_link(row, *cell, cell_text, link, std::move(record));
}

// The last row the scan reads: the used range's last sheet row, or a later
// row with data within reach of it. (The used range's row count alone would
// fall short of its last row on a sheet whose used range begins below row 1.)
long ExcelAutoLinker::last_row_to_scan(long column) {
  auto used = worksheet_->used_range();
  const long used_last_row = used->first_row() + used->rows_count() - 1;
  const long scan_limit = std::max(used_last_row + kRowsBeyondUsedRange, kMinimumRowsScanned);
  long last_data_row = 0;
  for (long row = 1; row <= scan_limit; ++row) {
    try {
      if (holds_data(worksheet_->cells(row, column)->value())) last_data_row = row;
    } catch (const std::exception&) {
      break;
    }
  }
  return std::max(used_last_row, last_data_row);
}

void ExcelAutoLinker::trace_summary(int count) const {
  std::vector<const CitationRecord*> linked;
  std::vector<const CitationRecord*> failed;
  for (const CitationRecord& record : outcome_.citations) {
    if (record.is_linked()) linked.push_back(&record);
    if (record.outcome == CitationOutcome::skipped && record.target) failed.push_back(&record);
  }
  trace("=== PROCESSING SUMMARY ===");
  trace("Total hyperlinks created: " + std::to_string(count));
  trace("Successful links: " + std::to_string(linked.size()));
  trace("Failed links: " + std::to_string(failed.size()));
  for (const CitationRecord* record : linked) {
    trace("  " + record->location + ": '" + record->text + "' -> " + *record->target + " (" + *record->method + ")");
  }
  for (const CitationRecord* record : failed) {
    trace("  " + record->location + ": '" + record->text + "' -> " + *record->target + " (Error: " +
          record->reason.value_or("") + ")");
  }
}

int ExcelAutoLinker::process_excel_column() {
  outcome_ = RunOutcome{};
  outcome_.mode = link_mode();
  linked_cells_.clear();
  links_folder_.reset();
  if (!worksheet_ || !selected_column_index_) return 0;
  if (page_automation_enabled() && !page_pattern_regex()) {
    trace("✗ Page citations are on, but no page-citation style was learned; nothing is linked");
    outcome_.fail(Status::invalid_argument("Could not learn the page-citation style from the example"));
    return 0;
  }
  const long column = *selected_column_index_;
  try {
    trace("Processing column " + selected_column_letter_.value_or(get_column_letter(column)) + "...");
    const long last_row = last_row_to_scan(column);
    trace("Actual last row with data: " + std::to_string(last_row));
    trace("Will process rows 2 to " + std::to_string(last_row) + " (skipping header row 1)");
    if (last_row < kFirstDataRow) {
      trace("No data rows found to process");
      return 0;
    }

    // The current directory is read once for the whole column, not per link.
    const PathStyle style = native_path_style();
    const long rows = last_row - kFirstDataRow + 1;
    int count = 0;
    for (long row = kFirstDataRow; row <= last_row; ++row) {
      if (row_progress_) row_progress_(row - kFirstDataRow, rows);
      try {
        std::optional<CitationRecord> record = process_cell(row, column, style);
        if (!record) continue;
        if (record->is_linked()) ++count;
        outcome_.citations.push_back(std::move(*record));
      } catch (const std::exception& e) {
        trace("Error processing row " + std::to_string(row) + ": " + e.what());
      }
    }
    if (row_progress_) row_progress_(rows, rows);
    trace_summary(count);
    return count;
  } catch (const std::exception& e) {
    trace(std::string("Error in process_excel_column: ") + e.what());
    // The run goes on to the save, which finds out whether the workbook is
    // still usable.
    outcome_.warnings.push_back(std::string("Could not read the column: ") + e.what());
    return 0;
  }
}

}  // namespace parvello

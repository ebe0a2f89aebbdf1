// The column scan: every cell of the chosen column below the header row whose
// text names an exhibit file or a Bates page becomes a link to that file,
// relative to the chosen workbook's folder, showing the cell's own text.
//
// A link is made with a HYPERLINK formula; when Excel refuses the formula the
// sheet's Hyperlinks.Add makes it instead; when that fails too, the cell keeps
// its display text without a link. Every failure stays inside its row.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "excel/excel_linker.h"
#include "excel/value_text.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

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

}  // namespace

void ExcelAutoLinker::apply_hidden_style(excel::Range& cell) {
  cell.font().set_color(0);
  cell.font().set_underline(false);
}

void ExcelAutoLinker::make_link(long row, excel::Range& cell, const std::string& cell_text,
                                const std::string& display_text, const std::string& target_file,
                                const std::string& link_target, const std::string& screen_tip,
                                std::optional<long long> page, int& count) {
  ExcelLinkRecord record{row, "", display_text, target_file, link_target, page, "", ""};
  try {
    record.address = cell.address();
    if (cell.hyperlinks().count() > 0) cell.hyperlinks().remove_all();
    try {
      cell.set_formula("=HYPERLINK(\"" + doubled_quotes(link_target) + "\",\"" +
                       doubled_quotes(display_text) + "\")");
      if (use_black_hyperlinks) apply_hidden_style(cell);
      record.method = "HYPERLINK formula";
    } catch (const std::exception& formula_error) {
      trace(std::string("    HYPERLINK formula refused: ") + formula_error.what());
      try {
        worksheet->hyperlinks().add(cell, link_target, display_text, screen_tip);
        if (use_black_hyperlinks) apply_hidden_style(cell);
        record.method = "Hyperlinks.Add";
      } catch (const std::exception& add_error) {
        try {
          cell.set_value(display_text);
          record.error = add_error.what();
        } catch (const std::exception& value_error) {
          record.error = std::string("All methods failed: ") + value_error.what();
        }
      }
    }
  } catch (const std::exception& e) {
    trace("  ✗ Error creating hyperlink for '" + cell_text + "': " + e.what());
    record.method.clear();
    record.error = e.what();
  }
  if (record.error.empty()) {
    ++count;
    trace("  ✓ Row " + std::to_string(row) + ": linked to " + link_target + " (" + record.method + ")");
  } else {
    trace("  ✗ Row " + std::to_string(row) + ": no link (" + record.error + ")");
  }
  link_log.push_back(std::move(record));
}

// What a cell names: the file (or Bates page) to link, or none with the
// record saying why. An exhibit cell also gets the page written with its
// citation, checked later against the file.
std::optional<MatchItem> ExcelAutoLinker::resolve_cell(const std::string& cell_text,
                                                       CitationRecord& citation) const {
  if (in_bates_mode()) {
    citation.outcome = CitationOutcome::no_file;
    std::vector<Regex> patterns = get_bates_patterns();
    std::optional<RegexMatch> cited = patterns.empty() ? std::nullopt : patterns.front().search(cell_text);
    if (!cited) return std::nullopt;
    citation.outcome = CitationOutcome::not_in_production;
    citation.bates_number = parse_ascii_digits(cited->group(1));
    if (!citation.bates_number) {
      citation.reason = "the Bates number is too long";
      return std::nullopt;
    }
    BatesLookup lookup = locate_bates_number(*citation.bates_number);
    if (!lookup.match) {
      citation.reason = lookup.reason;
      return std::nullopt;
    }
    citation.outcome = CitationOutcome::linked;
    return MatchItem(*lookup.match);
  }
  citation.outcome = CitationOutcome::no_file;
  ExhibitLookup lookup = look_up_exhibit(cell_text);
  if (lookup.citation) citation.identifier = lookup.citation->identifier;
  if (lookup.files.empty()) return std::nullopt;
  citation.outcome = CitationOutcome::linked;
  if (lookup.citation) {
    citation.page = find_page_of_citation(cell_text, lookup.citation->start, lookup.citation->identifier);
  }
  return lookup.files.front();
}

// The address and screen tip of a cell's link. A cited page past the end of
// its PDF is left out, and `citation` says so.
ExcelAutoLinker::CellLink ExcelAutoLinker::cell_link(const MatchItem& match, CitationRecord& citation,
                                                     const PathStyle& style) const {
  CellLink link;
  if (const BatesMatch* bates = std::get_if<BatesMatch>(&match)) {
    link.target_file = bates->path;
    link.page = bates->page;
    link.link_target = excel_link_path(original_excel_path, excel_file_path, link.target_file, style) + "#page=" +
                       std::to_string(bates->page);
    link.screen_tip = "Bates " + std::to_string(bates->bates_number) + " - Page " + std::to_string(bates->page) +
                      " of " + file_name_of(link.target_file);
    citation.page = bates->page;
    citation.page_count = bates->page_count;
    return link;
  }
  link.target_file = std::get<std::string>(match);
  if (citation.page) {
    const PageCheck check = check_page(link.target_file, *citation.page);
    citation.outcome = check.outcome;
    citation.page_count = check.page_count;
    citation.reason = check.reason;
    link.page = check.page;
  }
  link.link_target = excel_link_path(original_excel_path, excel_file_path, link.target_file, style);
  if (link.page) {
    link.link_target += "#page=" + std::to_string(*link.page);
    link.screen_tip = "Link to " + file_name_of(link.target_file) + " page " + std::to_string(*link.page);
  } else {
    link.screen_tip = "Link to " + file_name_of(link.target_file);
  }
  return link;
}

int ExcelAutoLinker::process_excel_column() {
  link_log.clear();
  unmatched_cells.clear();
  if (!worksheet || !selected_column_index) return 0;
  if (page_automation_enabled && !page_pattern_regex) {
    trace("✗ Page citations are on, but no page-citation style was learned; nothing is linked");
    return 0;
  }
  const long column = *selected_column_index;
  try {
    trace("Processing column " + selected_column_letter.value_or(get_column_letter(column)) + "...");
    auto used = worksheet->used_range();
    // The used range's last sheet row. (Its row count alone would fall short
    // of it on a sheet whose used range begins below row 1.)
    const long used_last_row = used->first_row() + used->rows_count() - 1;
    const long scan_limit = std::max(used_last_row + 10, 50L);
    long last_data_row = 0;
    for (long row = 1; row <= scan_limit; ++row) {
      try {
        if (holds_data(worksheet->cells(row, column)->value())) last_data_row = row;
      } catch (const std::exception&) {
        break;
      }
    }
    const long last_row = std::max(used_last_row, last_data_row);
    trace("Actual last row with data: " + std::to_string(last_row));
    trace("Will process rows 2 to " + std::to_string(last_row) + " (skipping header row 1)");
    if (last_row < 2) {
      trace("No data rows found to process");
      return 0;
    }

    // The current directory is read once for the whole column, not per link.
    const PathStyle style = native_path_style();
    // At most one record per row: the log never moves while it grows.
    link_log.reserve(static_cast<std::size_t>(last_row - 1));
    int count = 0;
    for (long row = 2; row <= last_row; ++row) {
      if (row_progress) row_progress(row - 2, last_row - 1);
      try {
        std::unique_ptr<excel::Range> cell = worksheet->cells(row, column);
        const excel::CellValue value = cell->value();
        if (std::holds_alternative<std::monostate>(value)) continue;
        const std::string raw = trim(excel::default_text_form(value));
        if (is_skip_text(raw)) continue;

        std::string cell_text = raw;
        std::string display_text = raw;
        // "12.0" and "-3.0" lose their ".0".
        if (raw.size() >= 2 && raw.compare(raw.size() - 2, 2, ".0") == 0) {
          const std::string without = replace_all(raw, ".0", "");
          if (is_ascii_digits(replace_all(without, "-", ""))) cell_text = display_text = without;
        }
        if (const double* number = std::get_if<double>(&value);
            number != nullptr && std::isfinite(*number) && std::trunc(*number) == *number) {
          display_text = excel::whole_number_text(*number);
        }

        CitationRecord citation;
        citation.location = "Row " + std::to_string(row);
        citation.text = cell_text;
        const std::optional<MatchItem> match = resolve_cell(cell_text, citation);
        if (!match) {
          trace("  ✗ No match found for '" + cell_text + "'");
          unmatched_cells.push_back({row, cell_text});
          if (on_citation) on_citation(citation);
          continue;
        }

        const CellLink link = cell_link(*match, citation, style);
        citation.file = link.target_file;
        make_link(row, *cell, cell_text, display_text, link.target_file, link.link_target, link.screen_tip, link.page,
                  count);
        const ExcelLinkRecord& made = link_log.back();
        if (made.error.empty()) {
          citation.target = made.link_target;
        } else {
          citation.outcome = CitationOutcome::skipped;
          citation.reason = "Excel refused the link: " + made.error;
        }
        if (on_citation) on_citation(citation);
      } catch (const std::exception& e) {
        trace("Error processing row " + std::to_string(row) + ": " + e.what());
      }
    }
    if (row_progress) row_progress(last_row - 1, last_row - 1);

    long successes = 0;
    for (const ExcelLinkRecord& record : link_log) successes += record.error.empty() ? 1 : 0;
    trace("=== PROCESSING SUMMARY ===");
    trace("Total hyperlinks created: " + std::to_string(count));
    trace("Successful links: " + std::to_string(successes));
    trace("Failed links: " + std::to_string(link_log.size() - static_cast<std::size_t>(successes)));
    for (const ExcelLinkRecord& record : link_log) {
      if (!record.error.empty()) continue;
      trace("  Row " + std::to_string(record.row) + ": '" + record.display_text + "' -> " +
            record.link_target + " (" + record.method + ")");
    }
    for (const ExcelLinkRecord& record : link_log) {
      if (record.error.empty()) continue;
      trace("  Row " + std::to_string(record.row) + ": '" + record.display_text + "' -> " +
            record.link_target + " (Error: " + record.error + ")");
    }
    return count;
  } catch (const std::exception& e) {
    trace(std::string("Error in process_excel_column: ") + e.what());
    return 0;
  }
}

}  // namespace parvello

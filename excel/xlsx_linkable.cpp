#include "excel/xlsx_linkable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/exhibit_style.h"
#include "core/link_targets.h"
#include "core/text.h"
#include "core/trace.h"
#include "excel/value_text.h"
#include "office/files/office_error.h"
#include "office/files/output_plan.h"
#include "office/opc/hyperlink_target.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

using office::CellRef;

// Row 1 holds the column headings.
constexpr long kHeaderRow = 1;
constexpr long kFirstDataRow = 2;
// The PDF's page: margins of half an inch at the sides and three quarters
// at top and bottom.
constexpr double kSideMarginInches = 0.5;
constexpr double kTopBottomMarginInches = 0.75;
// A font colour as the file writes it (AARRGGBB).
constexpr const char* kBlack = "FF000000";

// Texts that mean "nothing here".
bool is_skip_text(const std::string& trimmed) {
  static const char* const kSkipTexts[] = {"", "none", "null", "#n/a", "#value!", "#ref!"};
  const std::string lower = to_lower_ascii(trimmed);
  return std::any_of(std::begin(kSkipTexts), std::end(kSkipTexts), [&](const char* skip) { return lower == skip; });
}

std::string doubled_quotes(const std::string& text) { return replace_all(text, "\"", "\"\""); }

CellRef cell_at(long row, long column) {
  return CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
}

}  // namespace

XlsxLinkable::XlsxLinkable(std::string chosen_path, PrivateFolder folder, std::string working_copy_path,
                           std::unique_ptr<office::XlsxWorkbook> workbook)
    : chosen_path_(std::move(chosen_path)),
      folder_(std::move(folder)),
      working_copy_path_(std::move(working_copy_path)),
      workbook_(std::move(workbook)) {}

Result<std::unique_ptr<XlsxLinkable>> XlsxLinkable::open(Env& env, const std::string& chosen_path, LinkMode mode) {
  const std::string chosen = fs::absolute(chosen_path).lexically_normal().string();
  // The copy lives in a folder of our own, so that a read-only folder or a
  // run that dies leaves nothing beside the user's workbook.
  Result<PrivateFolder> folder = env.make_private_folder("excel-copy");
  if (!folder.ok()) return folder.status().with_context("Could not open Excel file");
  const fs::path path(chosen);
  const std::string copy = folder->file(path.stem().string() +
                                        (mode == LinkMode::bates ? "_with_bates_links" : "_with_exhibit_links") +
                                        path.extension().string());
  try {
    if (env.kind_of(chosen) != FileKind::regular) throw office::OfficeError("File does not exist: " + chosen);
    // The copy keeps the chosen file's modification time.
    office::throw_if_failed(env.copy_file(chosen, copy, Replace::no));
    std::unique_ptr<office::XlsxWorkbook> workbook = office::XlsxWorkbook::open(env, copy);
    trace("Working on sheet: " + workbook->active_sheet().name());
    trace("Original file remains untouched at: " + chosen);
    trace("Working on copy at: " + copy);
    return std::unique_ptr<XlsxLinkable>(
        new XlsxLinkable(chosen, std::move(folder).value(), copy, std::move(workbook)));
  } catch (const std::exception& e) {
    trace(std::string("Error opening Excel file: ") + e.what());
    // The working copy is ours; the user knows the file they chose.
    return Status::failed("Could not open Excel file: " + replace_all(e.what(), copy, chosen));
  }
}

std::string XlsxLinkable::sheet_name() const { return workbook_->active_sheet().name(); }

std::vector<ColumnInfo> XlsxLinkable::columns() const {
  std::vector<ColumnInfo> columns;
  const office::XlsxSheet& sheet = workbook_->active_sheet();
  // The header row is sheet row 1 and a column's index is its sheet column,
  // as the scan reads them.
  const office::CellRect used = sheet.used_range();
  for (std::uint32_t column = 1; column <= used.last.column; ++column) {
    const office::XlsxValue value = sheet.value(cell_at(kHeaderRow, column));
    const std::string header =
        std::holds_alternative<std::monostate>(value) ? "(Empty)" : excel::default_text_form(value);
    const std::string letter = office::column_letters(column);
    columns.push_back({static_cast<long>(column), letter, header, "Column " + letter + ": " + header});
  }
  return columns;
}

Status XlsxLinkable::choose_column(long index) {
  if (index < 1 || index > static_cast<long>(office::kMaxColumns)) {
    return Status::invalid_argument("Not a column of the sheet: " + std::to_string(index));
  }
  column_ = index;
  return Status();
}

// The used range's last sheet row, or a later row with data within reach of
// it.
// The used range is the cells the sheet holds, so no value lies below it.
long XlsxLinkable::last_row_to_scan() const {
  return static_cast<long>(workbook_->active_sheet().used_range().last.row);
}

std::optional<TextUnit> XlsxLinkable::unit_at(long row, std::string& display) const {
  const office::XlsxSheet& sheet = workbook_->active_sheet();
  const CellRef cell = cell_at(row, *column_);
  const std::string location = "Row " + std::to_string(row);
  const office::XlsxValue value = sheet.value(cell);
  if (std::holds_alternative<std::monostate>(value)) {
    // A formula cell that holds no result reads as empty: it cannot be
    // linked, and the outcome says why.
    if (!sheet.formula_not_calculated(cell)) return std::nullopt;
    return TextUnit{Story::cells, row, location, office::absolute_ref_text(cell), kFormulaNotCalculated};
  }
  const std::string raw = trim(excel::default_text_form(value));
  if (is_skip_text(raw)) return std::nullopt;
  std::string text = strip_float_zero(raw);
  display = text;
  if (const double* number = std::get_if<double>(&value);
      number != nullptr && std::isfinite(*number) && std::trunc(*number) == *number) {
    display = excel::whole_number_text(*number);
  }
  return TextUnit{Story::cells, row, location, std::move(text), std::nullopt};
}

Result<std::vector<TextUnit>> XlsxLinkable::text_units() {
  if (!column_) return Status::invalid_argument("Please select a column to process");
  std::vector<TextUnit> units;
  unit_rows_.clear();
  unit_displays_.clear();
  try {
    const long last_row = last_row_to_scan();
    trace("Processing column " + office::column_letters(static_cast<std::uint32_t>(*column_)) + ", rows " +
          std::to_string(kFirstDataRow) + " to " + std::to_string(last_row) + " (skipping header row 1)");
    for (long row = kFirstDataRow; row <= last_row; ++row) {
      std::string display;
      std::optional<TextUnit> unit = unit_at(row, display);
      if (!unit) continue;
      units.push_back(std::move(*unit));
      unit_rows_.push_back(row);
      unit_displays_.push_back(std::move(display));
    }
  } catch (const std::exception& e) {
    return Status::corrupt(std::string("Could not read the column: ") + e.what());
  }
  return units;
}

// Writes the link by the first way the sheet accepts: a HYPERLINK formula,
// else the sheet's own hyperlink; with neither, the cell keeps its text and
// the error is given.
Result<std::string> XlsxLinkable::write_link(const CellLink& link) {
  office::XlsxSheet& sheet = workbook_->active_sheet();
  const CellRef cell = cell_at(link.row, *column_);
  std::string target = office::link_text_of_path(link.path);
  if (link.page) target += "#page=" + std::to_string(*link.page);
  auto hide = [&] {
    if (link.hidden) sheet.change_font(cell, office::FontChange{std::string(kBlack), false});
  };
  try {
    if (sheet.hyperlink_count({cell, cell}) > 0) sheet.delete_hyperlinks({cell, cell});
    sheet.set_formula(cell, "=HYPERLINK(\"" + doubled_quotes(target) + "\",\"" + doubled_quotes(link.display) + "\")");
    hide();
    trace("  ✓ Row " + std::to_string(link.row) + ": linked to " + target + " (HYPERLINK formula)");
    return target;
  } catch (const std::exception& formula_error) {
    trace(std::string("    HYPERLINK formula refused: ") + formula_error.what());
  }
  std::string error;
  try {
    sheet.add_hyperlink(cell, target, link.display, link.tooltip);
    hide();
    trace("  ✓ Row " + std::to_string(link.row) + ": linked to " + target + " (hyperlink)");
    return target;
  } catch (const std::exception& add_error) {
    error = add_error.what();
  }
  try {
    sheet.set_text(cell, link.display);
  } catch (const std::exception& value_error) {
    error = value_error.what();
  }
  return Status::refused(error);
}

Result<std::string> XlsxLinkable::add_link(const NewLink& link) {
  if (link.unit >= unit_rows_.size()) return Status::invalid_argument("No such text unit");
  const LinkTarget target = split_link_target(link.target);
  CellLink cell{unit_rows_[link.unit], unit_displays_[link.unit], target.path, target.page, link.tooltip, link.hidden};
  Result<std::string> written = write_link(cell);
  if (written.ok()) links_.push_back(std::move(cell));
  return written;
}

Result<std::vector<DocumentLink>> XlsxLinkable::links() {
  std::vector<DocumentLink> listed;
  for (std::size_t id = 0; id < links_.size(); ++id) {
    DocumentLink link{id, links_[id].path, std::nullopt};
    if (links_[id].page) link.fragment = "page=" + std::to_string(*links_[id].page);
    listed.push_back(std::move(link));
  }
  return listed;
}

Status XlsxLinkable::set_link_path(std::size_t id, const std::string& path) {
  if (id >= links_.size()) return Status::invalid_argument("No such link");
  CellLink moved = links_[id];
  moved.path = path;
  Result<std::string> written = write_link(moved);
  if (!written.ok()) {
    return written.status().with_context("Could not re-target the link of row " + std::to_string(moved.row));
  }
  links_[id] = std::move(moved);
  return Status();
}

Status XlsxLinkable::check_workbook_name(const std::string& path) {
  if (to_lower_ascii(fs::path(path).extension().string()) == ".xlsx") return Status();
  return Status::refused("The linked workbook must be named .xlsx: it is written as an Open XML workbook without "
                         "macros, which Excel refuses under another extension: " + path);
}

Status XlsxLinkable::save_as(const std::string& path, Replace replace) {
  if (Status named = check_workbook_name(path); !named.ok()) return named;
  // The working copy's folder goes at clean-up, with whatever is in it.
  if (office::same_file(fs::absolute(path).parent_path().string(), folder_.path())) {
    return Status::refused("the working copy's temporary folder is removed at clean-up; choose another place: " +
                           path);
  }
  try {
    workbook_->save_as(path, replace);
  } catch (const std::exception& e) {
    return Status::io_error(e.what());
  }
  return Status();
}

// Landscape, all columns on the width of one page, the height free. The
// page setup is made for the PDF alone: the workbook has been written by
// then, with the sheet's own.
Status XlsxLinkable::export_pdf(const std::string& path) {
  try {
    office::XlsxSheet& sheet = workbook_->active_sheet();
    sheet.set_landscape(true);
    sheet.set_fit_to_width(1);
    sheet.set_fit_to_height(0);
    sheet.set_scale(std::nullopt);
    sheet.set_margin(office::MarginSide::left, kSideMarginInches);
    sheet.set_margin(office::MarginSide::right, kSideMarginInches);
    sheet.set_margin(office::MarginSide::top, kTopBottomMarginInches);
    sheet.set_margin(office::MarginSide::bottom, kTopBottomMarginInches);
    trace("✓ Page setup configured: Landscape, fit all columns to width");
    workbook_->export_pdf(path);
  } catch (const std::exception& e) {
    trace(std::string("PDF export failed: ") + e.what());
    return Status::failed(std::string("Could not export the PDF: ") + e.what());
  }
  return Status();
}

}  // namespace parvello

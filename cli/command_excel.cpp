// parvello-cli excel: one Excel run of the desktop program, without choosers.
//
//   parvello-cli excel INPUT... --column COLUMN --folder DIR [--bates PREFIX]
//       [--page-example TEXT --page N] [--hidden-links] [--output FILE | --output-dir DIR]
//       [--pdf FILE | --no-pdf] [--report FILE] [--force]
//       [--filing-pdf FILE [--exhibit-order cited|number] [--slip-sheets] [--ocr] [--pdfa]]
//
// COLUMN is a letter ("B") or a number (2). The settings are checked as the
// desktop run checks them, and every output path is checked against the
// input, before anything is written. Then the column below the header row
// is linked in a working copy, and the workbook (Open XML, without macros)
// is written with its PDF by the run the desktop program uses
// (link/run.h). The input is only ever read. Several inputs are linked in
// turn, each in the same column (cli/linking_batch.h).
#include <memory>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/linking_batch.h"
#include "core/text.h"
#include "office/xlsx/xlsx_cells.h"

namespace parvello::cli {

namespace {

struct ExcelOptions : LinkingOptions {
  std::string column;
};

// "B" or "2" as the column's number.
long parse_column(const std::string& text) {
  const std::string column = trim(text);
  if (is_ascii_digits(column) && column.size() <= 5) {
    long number = std::stol(column);
    if (number >= 1 && number <= static_cast<long>(office::kMaxColumns)) return number;
  } else if (auto number = office::column_number(column)) {
    return static_cast<long>(*number);
  }
  throw std::runtime_error("Not a column: " + text + " (give a letter such as B or a number such as 2)");
}

}  // namespace

Command add_excel_command(CLI::App& app) {
  auto options = std::make_shared<ExcelOptions>();
  CLI::App* sub = app.add_subcommand("excel", "Link one column of workbooks (.xlsx, .xlsm, .xls)");
  add_linking_options(sub, *options, "The workbooks; they are only read",
                      "The linked workbook (default: beside the input)");
  sub->add_option("--column", options->column, "The column to link: a letter (B) or a number (2)")->required();
  return {sub, [options] { return run_linking_command(*options, LinkerKind::excel, parse_column(options->column)); }};
}

}  // namespace parvello::cli

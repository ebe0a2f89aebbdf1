// parvello-cli excel: one Excel run of the desktop program, without choosers.
//
//   parvello-cli excel INPUT --column COLUMN --folder DIR [--bates PREFIX]
//       [--page-example TEXT --page N] [--hidden-links] [--output FILE]
//       [--pdf FILE | --no-pdf] [--report FILE]
//       [--filing-pdf FILE [--exhibit-order cited|number] [--slip-sheets]]
//
// COLUMN is a letter ("B") or a number (2). The settings are checked as the
// desktop run checks them, and every output path is checked against the
// input, before anything is written. Then the linker makes its working copy
// beside the input, links the column below the header row, writes the
// workbook (Open XML, without macros) and its PDF; clean-up deletes the
// working copy (unless the output took its place). The input is only ever
// read. With --filing-pdf, the PDF and the exhibits its links cite are then
// put together in one filing PDF (cli/filing_run.h). Standard output gets one
// summary line; a progress bar goes to standard error when that is a terminal.
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/linking_run.h"
#include "core/text.h"
#include "excel/excel_linker.h"
#include "office/prompts/scripted_prompts.h"
#include "office/xlsx/xlsx_cells.h"

namespace fs = std::filesystem;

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

// The scan's progress as a bar on standard error, redrawn when the
// percentage changes; the scan fills `scan_share` percent of the bar.
std::function<void(long, long)> progress_bar(int scan_share) {
  if (!progress_bar_wanted()) return nullptr;
  return [last = -1, scan_share](long done, long total) mutable {
    const int percent = (total > 0 ? static_cast<int>(done * 100 / total) : 100) * scan_share / 100;
    if (percent == last) return;
    last = percent;
    draw_progress_bar(percent, "row " + std::to_string(done + 1) + " of " + std::to_string(total + 1));
  };
}

int run_excel(const ExcelOptions& options) {
  const LinkSettings settings = check_settings(options);
  const long column = parse_column(options.column);
  const std::string input = absolute(options.input);

  // The outputs, all checked before anything is written.
  const ExcelAutoLinker::SaveDefaults defaults = ExcelAutoLinker::save_defaults_for(input, settings.mode);
  const OutputPaths paths =
      plan_outputs(options, input, (fs::path(defaults.folder) / defaults.workbook_name).string());
  throw_if_failed(ExcelAutoLinker::check_workbook_name(paths.output));

  ScriptedPrompts prompts;
  ExcelAutoLinker linker(prompts);
  CleanupGuard<ExcelAutoLinker> guard{linker};
  // The settings come first: the mode names the working copy.
  throw_if_failed(linker.configure(settings));
  throw_if_failed(linker.open_workbook(input));
  linker.select_column(column);

  // With a PDF the bar covers the export too, which takes most of the run.
  const bool bar = progress_bar_wanted();
  linker.set_row_progress(progress_bar(scan_share_of_bar(paths)));
  linker.process_excel_column();
  if (bar && !linker.outcome().ok()) std::cerr << "\n";
  check_scan(linker.outcome(), linker.page_warnings(), input, paths);

  throw_if_failed(linker.save_workbook_to(paths.output));
  return export_and_finish(
      options, input, paths, settings.bates_prefix, bar,
      [&linker](const std::string& pdf) { linker.export_pdf_to(pdf); }, linker.outcome());
}

}  // namespace

Command add_excel_command(CLI::App& app) {
  auto options = std::make_shared<ExcelOptions>();
  CLI::App* sub = app.add_subcommand("excel", "Link one column of a workbook (.xlsx, .xlsm, .xls)");
  add_linking_options(sub, *options, "The workbook; it is only read",
                      "The linked workbook (default: beside the input)");
  sub->add_option("--column", options->column, "The column to link: a letter (B) or a number (2)")->required();
  return {sub, [options] { return run_excel(*options); }};
}

}  // namespace parvello::cli

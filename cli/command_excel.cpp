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
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/linking_run.h"
#include "core/text.h"
#include "excel/excel_linker.h"
#include "office/prompts/scripted_prompts.h"
#include "office/xlsx/xlsx_cells.h"

namespace fs = std::filesystem;
using nlohmann::json;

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

// The scan's progress as a bar on standard error, redrawn when the percentage changes.
std::function<void(long, long)> progress_bar() {
  if (!progress_bar_wanted()) return nullptr;
  return [last = -1](long done, long total) mutable {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (percent == last) return;
    last = percent;
    draw_progress_bar(percent, "row " + std::to_string(done + 1) + " of " + std::to_string(total + 1));
  };
}

int run_excel(const ExcelOptions& options) {
  const LinkingSettings settings = check_settings(options);
  const long column = parse_column(options.column);
  check_input_and_folder(options);
  const std::string input = absolute(options.input);
  const std::string folder = absolute(options.folder);

  ScriptedPrompts prompts;
  ExcelAutoLinker linker(prompts);
  linker.set_mode(settings.bates ? "bates" : "exhibit", settings.prefix);  // names the copy and outputs

  // The outputs, all checked before anything is written.
  linker.original_excel_path = input;
  const ExcelAutoLinker::SaveDefaults defaults = linker.save_defaults();
  const OutputPaths paths = plan_outputs(
      options, input, (fs::path(defaults.folder) / defaults.workbook_name).string(), defaults.pdf_name);
  const std::optional<std::string> filing = plan_filing_output(options.filing, input, paths);

  CleanupGuard<ExcelAutoLinker> guard{linker};
  prompts.open_file_answers.push_back(input);
  linker.select_excel_file();  // throws "Could not open Excel file: ..."
  linker.target_folder = folder;
  linker.set_mode(settings.bates ? "bates" : "exhibit", settings.prefix);
  linker.set_black_hyperlinks(options.hidden_links);
  if (settings.page_automation) {
    linker.set_page_automation(true, settings.example, settings.page);
  } else {
    linker.set_page_automation(false);
  }
  linker.selected_column_index = column;
  linker.selected_column_letter = ExcelAutoLinker::get_column_letter(column);

  linker.row_progress = progress_bar();
  const int count = linker.process_excel_column();
  if (linker.row_progress) std::cerr << "\n";

  if (!linker.save_workbook_to(paths.output)) {
    throw std::runtime_error("Could not save the workbook: " + linker.last_save_error);
  }
  RunOutcome outcome;
  outcome.bates = settings.bates;
  outcome.links_added = count;
  if (paths.pdf) {
    if (linker.export_pdf_to(*paths.pdf)) {
      outcome.pdf = *paths.pdf;
      outcome.pdf_links = pdf_link_count(*paths.pdf);
    } else {
      std::cerr << "Warning: the PDF could not be written (" << linker.last_save_error
                << "); the workbook was saved: " << paths.output << "\n";
    }
  }

  for (const ExcelLinkRecord& record : linker.link_log) {
    if (!record.error.empty()) continue;
    outcome.links.push_back({{"location", "Row " + std::to_string(record.row)},
                             {"text", record.display_text},
                             {"target", record.link_target},
                             {"file", record.target_file},
                             {"page", record.page ? json(*record.page) : json(nullptr)}});
  }
  for (const UnmatchedCell& cell : linker.unmatched_cells) {
    outcome.unmatched.push_back({{"location", "Row " + std::to_string(cell.row)}, {"text", cell.text}});
  }
  if (filing) outcome.filing = build_filing_for_run(options.filing, *filing, input, settings.prefix, outcome);
  return finish_run(input, paths, outcome);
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

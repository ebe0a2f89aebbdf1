// parvello-cli excel: one Excel run of the desktop program, without choosers.
//
//   parvello-cli excel INPUT --column COLUMN --folder DIR [--bates PREFIX]
//       [--page-example TEXT --page N] [--hidden-links] [--output FILE]
//       [--pdf FILE | --no-pdf] [--report FILE]
//
// COLUMN is a letter ("B") or a number (2). The settings are checked as the
// desktop run checks them, and every output path is checked against the
// input, before anything is written. Then the linker makes its working copy
// beside the input, links the column below the header row, writes the
// workbook (Open XML, without macros) and its PDF; clean-up deletes the
// working copy (unless the output took its place). The input is only ever
// read. Standard output gets one summary line; a progress bar goes to
// standard error when that is a terminal.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "cli/commands.h"
#include "core/text.h"
#include "excel/excel_linker.h"
#include "office/pdf_links.h"
#include "office/scripted_prompts.h"
#include "office/xlsx_cells.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

struct ExcelOptions {
  std::string input;
  std::string column;
  std::string folder;
  std::optional<std::string> bates_prefix;
  std::optional<std::string> page_example;
  std::optional<std::string> page;
  bool hidden_links = false;
  std::string output;
  std::string pdf;
  bool no_pdf = false;
  std::string report;
};

struct Settings {
  bool bates = false;
  std::string prefix;
  bool page_automation = false;
  std::string example;
  long long page = 0;
};

// The desktop run's checks of the mode and page settings, with its messages.
Settings check_settings(const ExcelOptions& options) {
  Settings settings;
  if (options.bates_prefix) {
    settings.bates = true;
    settings.prefix = trim(*options.bates_prefix);
    if (settings.prefix.empty()) throw std::runtime_error("Please enter a Bates prefix for Bates mode");
    if (options.page_example || options.page) {
      std::cerr << "Warning: page citations are not used in Bates mode\n";
    }
    return settings;
  }
  if (!options.page_example && !options.page) return settings;
  const std::string example = trim(options.page_example.value_or(""));
  const std::string page = trim(options.page.value_or(""));
  if (example.empty() || page.empty()) {
    throw std::runtime_error("Please enter both exemplary citation and page number for page automation");
  }
  const std::string digits = page[0] == '+' || page[0] == '-' ? page.substr(1) : page;
  if (!is_ascii_digits(digits) || digits.size() > 18) throw std::runtime_error("Page number must be a valid integer");
  settings.page_automation = true;
  settings.example = example;
  settings.page = std::stoll(page);
  return settings;
}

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

std::string absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

bool same_file(const std::string& a, const std::string& b) {
  if (absolute(a) == absolute(b)) return true;
  std::error_code ec;
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

// Writes a file whole or not at all: a temporary file beside it, then a rename.
void write_atomically(const std::string& path, const std::string& content) {
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  fs::path partial = target.parent_path() / ("." + target.filename().string() + ".partial");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(partial, ec);
      throw std::runtime_error("Could not write " + path);
    }
  }
  fs::rename(partial, target);
}

// The scan's progress as a bar on standard error, redrawn in place.
std::function<void(long, long)> progress_bar() {
  if (!isatty(STDERR_FILENO)) return nullptr;
  return [last = -1](long done, long total) mutable {
    constexpr int kWidth = 30;
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (percent == last) return;
    last = percent;
    const int filled = percent * kWidth / 100;
    std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent
              << "% row " << done + 1 << " of " << total + 1 << "\033[K" << std::flush;
  };
}

// Cleans the linker up however the run ends.
struct CleanupGuard {
  ExcelAutoLinker& linker;
  ~CleanupGuard() { linker.cleanup(); }
};

int run_excel(const ExcelOptions& options) {
  const Settings settings = check_settings(options);
  const long column = parse_column(options.column);

  std::error_code ec;
  if (!fs::is_regular_file(options.input, ec)) throw std::runtime_error("File does not exist: " + options.input);
  if (!fs::is_directory(options.folder, ec)) throw std::runtime_error("Folder does not exist: " + options.folder);
  const std::string input = absolute(options.input);
  const std::string folder = absolute(options.folder);

  ScriptedPrompts prompts;
  ExcelAutoLinker linker(prompts);
  linker.set_mode(settings.bates ? "bates" : "exhibit", settings.prefix);  // names the copy and outputs

  // The outputs, all checked before anything is written.
  linker.original_excel_path = input;
  const ExcelAutoLinker::SaveDefaults defaults = linker.save_defaults();
  const std::string output = options.output.empty()
                                 ? (fs::path(defaults.folder) / defaults.workbook_name).string()
                                 : absolute(options.output);
  std::optional<std::string> pdf;
  if (!options.no_pdf) {
    pdf = options.pdf.empty() ? (fs::path(output).parent_path() / defaults.pdf_name).string()
                              : absolute(options.pdf);
  }
  std::vector<std::pair<std::string, std::string>> outputs = {{"output", output}};
  if (pdf) outputs.emplace_back("PDF", *pdf);
  if (!options.report.empty()) outputs.emplace_back("report", absolute(options.report));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (same_file(outputs[i].second, input)) {
      throw std::runtime_error("Refusing to overwrite the input file with the " + outputs[i].first + ": " + input);
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(outputs[i].second, outputs[j].second)) {
        throw std::runtime_error("The " + outputs[j].first + " and the " + outputs[i].first +
                                 " cannot be the same file: " + outputs[i].second);
      }
    }
  }

  CleanupGuard guard{linker};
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

  if (!linker.save_workbook_to(output)) {
    throw std::runtime_error("Could not save the workbook: " + linker.last_save_error);
  }
  json pdf_written = nullptr;
  json pdf_links = nullptr;
  if (pdf) {
    if (linker.export_pdf_to(*pdf)) {
      pdf_written = *pdf;
      try {
        pdf_links = office::census_pdf_links(*pdf).link_count;
      } catch (const std::exception& e) {
        std::cerr << "Warning: could not read the links of the PDF: " << e.what() << "\n";
      }
    } else {
      std::cerr << "Warning: the PDF could not be written (" << linker.last_save_error
                << "); the workbook was saved: " << output << "\n";
    }
  }

  if (!options.report.empty()) {
    json links = json::array();
    for (const ExcelLinkRecord& record : linker.link_log) {
      if (!record.error.empty()) continue;
      links.push_back({{"location", "Row " + std::to_string(record.row)},
                       {"text", record.display_text},
                       {"target", record.link_target},
                       {"file", record.target_file},
                       {"page", record.page ? json(*record.page) : json(nullptr)}});
    }
    json unmatched = json::array();
    for (const UnmatchedCell& cell : linker.unmatched_cells) {
      unmatched.push_back({{"location", "Row " + std::to_string(cell.row)}, {"text", cell.text}});
    }
    json report = {{"input", input},
                   {"output", output},
                   {"mode", settings.bates ? "bates" : "exhibit"},
                   {"links", links},
                   {"unmatched", unmatched},
                   {"pdf", pdf_written},
                   {"pdf_links", pdf_links}};
    write_atomically(absolute(options.report), report.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
  }

  std::cout << count << " links added; " << linker.unmatched_cells.size()
            << " citations without a file; output: " << output << std::endl;
  return 0;
}

}  // namespace

Command add_excel_command(CLI::App& app) {
  auto options = std::make_shared<ExcelOptions>();
  CLI::App* sub = app.add_subcommand("excel", "Link one column of a workbook (.xlsx, .xlsm, .xls)");
  sub->add_option("INPUT", options->input, "The workbook; it is only read")->required();
  sub->add_option("--column", options->column, "The column to link: a letter (B) or a number (2)")->required();
  sub->add_option("--folder", options->folder, "The exhibit folder (Bates PDFs in Bates mode)")->required();
  sub->add_option("--bates", options->bates_prefix, "Bates mode with this prefix (e.g. VORNA_)");
  sub->add_option("--page-example", options->page_example, "An example page citation (e.g. \"Ex. 5 at p. 12\")");
  sub->add_option("--page", options->page, "The page the example cites");
  sub->add_flag("--hidden-links", options->hidden_links, "Black, not underlined links");
  sub->add_option("--output", options->output, "The linked workbook (default: beside the input)");
  auto* pdf = sub->add_option("--pdf", options->pdf, "The PDF (default: beside the output)");
  auto* no_pdf = sub->add_flag("--no-pdf", options->no_pdf, "Write no PDF");
  pdf->excludes(no_pdf);
  sub->add_option("--report", options->report, "Write a JSON report of the links and the missing exhibits");
  return {sub, [options] { return run_excel(*options); }};
}

}  // namespace parvello::cli

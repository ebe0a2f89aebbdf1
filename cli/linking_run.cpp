#include "cli/linking_run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "core/text.h"
#include "office/pdf/pdf_links.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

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

}  // namespace

void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help) {
  sub->add_option("INPUT", options.input, input_help)->required();
  sub->add_option("--folder", options.folder, "The exhibit folder (Bates PDFs in Bates mode)")->required();
  sub->add_option("--bates", options.bates_prefix, "Bates mode with this prefix (e.g. VORNA_)");
  sub->add_option("--page-example", options.page_example, "An example page citation (e.g. \"Ex. 5 at p. 12\")");
  sub->add_option("--page", options.page, "The page the example cites");
  sub->add_flag("--hidden-links", options.hidden_links, "Black, not underlined links");
  sub->add_option("--output", options.output, output_help);
  auto* pdf = sub->add_option("--pdf", options.pdf, "The PDF (default: beside the output)");
  auto* no_pdf = sub->add_flag("--no-pdf", options.no_pdf, "Write no PDF");
  pdf->excludes(no_pdf);
  sub->add_option("--report", options.report, "Write a JSON report of the links and the missing exhibits");
  add_filing_options(sub, options.filing, no_pdf);
}

LinkingSettings check_settings(const LinkingOptions& options) {
  LinkingSettings settings;
  if (options.bates_prefix) {
    settings.bates = true;
    settings.prefix = trim(*options.bates_prefix);
    if (settings.prefix.empty()) throw std::runtime_error("Please enter a Bates prefix for Bates mode");
    if (options.page_example || options.page) {
      std::cerr << "Warning: page citations are not used in Bates mode\n";
    }
  } else if (options.page_example || options.page) {
    std::string example = trim(options.page_example.value_or(""));
    std::string page = trim(options.page.value_or(""));
    if (example.empty() || page.empty()) {
      throw std::runtime_error("Please enter both exemplary citation and page number for page automation");
    }
    std::string digits = page[0] == '+' || page[0] == '-' ? page.substr(1) : page;
    if (!is_ascii_digits(digits) || digits.size() > 18) {
      throw std::runtime_error("Page number must be a valid integer");
    }
    settings.page_automation = true;
    settings.example = example;
    settings.page = std::stoll(page);
  }
  return settings;
}

void check_input_and_folder(const LinkingOptions& options) {
  std::error_code ec;
  if (!fs::is_regular_file(options.input, ec)) throw std::runtime_error("File does not exist: " + options.input);
  if (!fs::is_directory(options.folder, ec)) throw std::runtime_error("Folder does not exist: " + options.folder);
}

std::string absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

OutputPaths plan_outputs(const LinkingOptions& options, const std::string& input,
                         const std::string& default_output, const std::string& default_pdf_name) {
  OutputPaths paths;
  paths.output = options.output.empty() ? default_output : absolute(options.output);
  if (!options.no_pdf) {
    paths.pdf = options.pdf.empty() ? (fs::path(paths.output).parent_path() / default_pdf_name).string()
                                    : absolute(options.pdf);
  }
  if (!options.report.empty()) paths.report = absolute(options.report);

  std::vector<std::pair<std::string, std::string>> outputs = {{"output", paths.output}};
  if (paths.pdf) outputs.emplace_back("PDF", *paths.pdf);
  if (paths.report) outputs.emplace_back("report", *paths.report);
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
  return paths;
}

bool progress_bar_wanted() { return isatty(STDERR_FILENO); }

void draw_progress_bar(int percent, const std::string& status) {
  constexpr int kWidth = 30;
  int filled = percent * kWidth / 100;
  std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent << "% "
            << utf8_substr(status, 0, 40) << "\033[K" << std::flush;
}

json pdf_link_count(const std::string& pdf) {
  try {
    return office::census_pdf_links(pdf).link_count;
  } catch (const std::exception& e) {
    std::cerr << "Warning: could not read the links of the PDF: " << e.what() << "\n";
    return nullptr;
  }
}

int finish_run(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome) {
  if (paths.report) {
    json report = {{"input", input},
                   {"output", paths.output},
                   {"mode", outcome.bates ? "bates" : "exhibit"},
                   {"links", outcome.links},
                   {"unmatched", outcome.unmatched},
                   {"pdf", outcome.pdf},
                   {"pdf_links", outcome.pdf_links},
                   {"filing_pdf", outcome.filing}};
    write_atomically(*paths.report, report.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
  }
  std::cout << outcome.links_added << " links added; " << outcome.unmatched.size()
            << " citations without a file; output: " << paths.output << filing_summary(outcome.filing) << std::endl;
  return outcome.filing.contains("error") ? 1 : 0;
}

}  // namespace parvello::cli

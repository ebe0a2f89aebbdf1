#include "cli/linking_run.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "core/bates_production.h"
#include "core/page_pattern.h"
#include "core/text.h"
#include "office/files/atomic_file.h"
#include "office/files/output_plan.h"
#include "office/pdf/pdf_links.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

// Writes a file whole or not at all, through a new temporary file beside it.
void write_atomically(const std::string& path, const std::string& content) {
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  const Status written = office::replace_file(path, content);
  if (!written.ok()) throw std::runtime_error(written.message());
}

}  // namespace

void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help) {
  sub->add_option("INPUT", options.input, input_help)->required();
  sub->add_option("--folder", options.folder, "The exhibit folder (Bates PDFs in Bates mode)")->required();
  sub->add_option("--bates", options.bates_prefix, "Bates mode with this prefix (e.g. VORNA_)")
      ->check(bates_prefix_validator());
  sub->add_option("--page-example", options.page_example, "An example page citation (e.g. \"Ex. 5 at p. 12\")");
  sub->add_option("--page", options.page, "The page the example cites");
  sub->add_flag("--hidden-links", options.hidden_links, "Black, not underlined links");
  sub->add_option("--output", options.output, output_help);
  auto* pdf = sub->add_option("--pdf", options.pdf, "The PDF (default: beside the output)");
  auto* no_pdf = sub->add_flag("--no-pdf", options.no_pdf, "Write no PDF");
  pdf->excludes(no_pdf);
  sub->add_option("--report", options.report, "Write a JSON report of the links and the missing exhibits");
  add_filing_options(sub, options.filing, no_pdf);
  sub->add_flag("--force", options.force, "Replace outputs that already exist");
}

namespace {

void check_page_settings(const LinkingOptions& options, LinkSettings& settings) {
  std::string example = trim(options.page_example.value_or(""));
  std::string page = trim(options.page.value_or(""));
  if (example.empty() || page.empty()) {
    throw std::runtime_error("Please enter both exemplary citation and page number for page automation");
  }
  std::string digits = page[0] == '+' || page[0] == '-' ? page.substr(1) : page;
  // Eighteen digits always fit a long long.
  if (!is_ascii_digits(digits) || digits.size() > 18) throw std::runtime_error("Page number must be a valid integer");
  settings.page_automation = true;
  settings.exemplary_citation = example;
  settings.exemplary_page_number = std::stoll(page);
  // An example that teaches no style stops the run before anything is written.
  Result<PagePattern> learned = learn_page_pattern(settings.exemplary_citation, *settings.exemplary_page_number);
  if (!learned.ok()) throw std::runtime_error(learned.status().message());
}

}  // namespace

CLI::Validator bates_prefix_validator() {
  return CLI::Validator(
      [](std::string& prefix) {
        Status usable = check_bates_prefix(prefix);
        return usable.ok() ? std::string() : usable.message();
      },
      "PREFIX");
}

LinkSettings check_settings(const LinkingOptions& options) {
  LinkSettings settings;
  settings.hidden_links = options.hidden_links;
  if (options.bates_prefix) {
    settings.mode = LinkMode::bates;
    settings.bates_prefix = trim(*options.bates_prefix);
    if (settings.bates_prefix.empty()) throw std::runtime_error("Please enter a Bates prefix for Bates mode");
    if (options.page_example || options.page) {
      std::cerr << "Warning: page citations are not used in Bates mode\n";
    }
  } else if (options.page_example || options.page) {
    check_page_settings(options, settings);
  }
  std::error_code ec;
  if (fs::is_directory(options.input, ec)) throw std::runtime_error(options.input + " is a folder, not a document");
  if (!fs::is_regular_file(options.input, ec)) throw std::runtime_error("File does not exist: " + options.input);
  if (fs::exists(options.folder, ec) && !fs::is_directory(options.folder, ec)) {
    throw std::runtime_error(options.folder + " is not a folder");
  }
  if (!fs::is_directory(options.folder, ec)) throw std::runtime_error("Folder does not exist: " + options.folder);
  settings.exhibit_folder = absolute(options.folder);
  return settings;
}

std::string absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

namespace {

office::OutputPlan output_plan(const std::string& input, const OutputPaths& paths) {
  office::OutputPlan plan{input, {}, {{"output", paths.output}}};
  if (paths.pdf) plan.outputs.push_back({"PDF", *paths.pdf});
  if (paths.report) plan.outputs.push_back({"report", *paths.report});
  return plan;
}

}  // namespace

OutputPaths plan_outputs(const LinkingOptions& options, const std::string& input, const std::string& default_output) {
  OutputPaths paths;
  paths.output = options.output.empty() ? default_output : absolute(options.output);
  if (!options.no_pdf) {
    // Named after the output, so that runs with different outputs never
    // share a PDF.
    paths.pdf = options.pdf.empty() ? fs::path(paths.output).replace_extension(".pdf").string() : absolute(options.pdf);
  }
  if (!options.report.empty()) paths.report = absolute(options.report);

  const office::OutputPlan plan = output_plan(input, paths);
  throw_if_failed(office::check_output_plan(plan));
  if (!options.force) {
    if (auto existing = office::first_existing_output(plan)) {
      throw std::runtime_error(existing->path + " exists; use --force to replace it");
    }
  }
  paths.filing = plan_filing_output(options.filing, input, paths);
  return paths;
}

void check_scan(const RunOutcome& outcome, const std::vector<std::string>& page_warnings, const std::string& input,
                const OutputPaths& paths) {
  throw_if_failed(outcome.status);
  for (const std::string& warning : page_warnings) std::cerr << "Warning: " << warning << "\n";
  office::OutputPlan plan = output_plan(input, paths);
  for (const CitationRecord& record : outcome.citations) {
    if (record.file && record.is_linked()) plan.linked_files.push_back(*record.file);
  }
  throw_if_failed(office::check_output_plan(plan));
}

bool progress_bar_wanted() { return isatty(STDERR_FILENO); }

namespace {

// The status fits the rest of an 80-column line; a longer one is cut at a
// word boundary, with "…" for what was left out.
constexpr std::size_t kStatusColumns = 40;

std::string fitted_status(const std::string& status) {
  if (utf8_length(status) <= kStatusColumns) return status;
  std::string cut = utf8_substr(status, 0, kStatusColumns - 1);
  const std::size_t space = cut.rfind(' ');
  if (space != std::string::npos && space > 0) cut.erase(space);
  return cut + "…";
}

}  // namespace

void draw_progress_bar(int percent, const std::string& status) {
  constexpr int kWidth = 30;
  int filled = percent * kWidth / 100;
  std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent << "% "
            << fitted_status(status) << "\033[K" << std::flush;
}

void throw_if_failed(const Status& status, std::string_view context) {
  if (status.ok()) return;
  throw std::runtime_error(context.empty() ? status.message() : status.with_context(context).message());
}

namespace {

template <typename T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json citation_json(const CitationRecord& record) {
  return {{"location", record.location},
          {"text", record.text},
          {"identifier", or_null(record.identifier)},
          {"bates_number", or_null(record.bates_number)},
          {"outcome", outcome_name(record.outcome)},
          {"target", or_null(record.target)},
          {"file", or_null(record.file)},
          {"page", or_null(record.page)},
          {"page_count", or_null(record.page_count)},
          {"reason", or_null(record.reason)}};
}

bool is_unmatched(const CitationRecord& record) {
  return record.outcome == CitationOutcome::no_file || record.outcome == CitationOutcome::not_in_production;
}

// The number of link annotations of a written PDF, or null with a warning.
json pdf_link_count(const std::string& pdf) {
  try {
    return office::census_pdf_links(pdf).link_count;
  } catch (const std::exception& e) {
    std::cerr << "Warning: could not read the links of the PDF: " << e.what() << "\n";
    return nullptr;
  }
}

}  // namespace

json run_report(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome,
                const json& filing) {
  json links = json::array();
  json unmatched = json::array();
  json citations = json::array();
  for (const CitationRecord& record : outcome.citations) {
    if (record.is_linked()) {
      links.push_back({{"location", record.location},
                       {"text", record.text},
                       {"target", record.target.value_or("")},
                       {"file", record.file.value_or("")},
                       {"page", or_null(record.page)}});
    }
    if (is_unmatched(record)) unmatched.push_back({{"location", record.location}, {"text", record.text}});
    citations.push_back(citation_json(record));
  }
  return {{"input", input},
          {"output", paths.output},
          {"mode", mode_name(outcome.mode)},
          {"links", links},
          {"unmatched", unmatched},
          {"pdf", or_null(outcome.pdf_output)},
          {"pdf_links", outcome.pdf_output ? pdf_link_count(*outcome.pdf_output) : json(nullptr)},
          {"pdf_error", outcome.pdf_status.ok() ? json(nullptr) : json(outcome.pdf_status.message())},
          {"warnings", with_filing_warnings(outcome.warnings, filing)},
          {"citations", citations},
          {"filing_pdf", filing}};
}

int scan_share_of_bar(const OutputPaths& paths) {
  constexpr int kScanShareWithPdf = 20;
  return paths.pdf ? kScanShareWithPdf : 100;
}

int export_and_finish(const LinkingOptions& options, const std::string& input, const OutputPaths& paths,
                      const std::string& bates_prefix, bool bar,
                      const std::function<void(const std::string& pdf)>& export_pdf, const RunOutcome& outcome) {
  if (paths.pdf) {
    if (bar) draw_progress_bar(scan_share_of_bar(paths), "Exporting to PDF...");
    export_pdf(*paths.pdf);
  }
  if (bar) {
    draw_progress_bar(100, "Done");
    std::cerr << "\n";
  }
  const json filing = paths.filing ? build_filing_for_run(options.filing, *paths.filing, input, bates_prefix, outcome)
                                   : json(nullptr);
  return finish_run(input, paths, outcome, filing);
}

int finish_run(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome, const json& filing) {
  for (const std::string& warning : with_filing_warnings(outcome.warnings, filing)) {
    std::cerr << "Warning: " << warning << "\n";
  }
  if (paths.report) {
    json report = run_report(input, paths, outcome, filing);
    write_atomically(*paths.report, report.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
  }
  std::cout << outcome.summary() << "; output: " << paths.output << filing_summary(filing) << std::endl;
  if (paths.pdf && !outcome.pdf_output) {
    throw std::runtime_error("Could not write PDF " + *paths.pdf + ": " + outcome.pdf_status.message() +
                             "\nThe linked document was kept: " + paths.output);
  }
  return filing_exit_code(filing);
}

}  // namespace parvello::cli

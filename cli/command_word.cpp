// parvello-cli word: one Word run of the desktop program, without choosers.
//
//   parvello-cli word INPUT --folder DIR [--bates PREFIX]
//       [--page-example TEXT --page N] [--hidden-links] [--output FILE]
//       [--pdf FILE | --no-pdf] [--report FILE]
//
// The settings are checked as the desktop run checks them, and every output
// path is checked against the input, before anything is written. Then the
// linker makes its working copy beside the input, scans it, saves the output
// with an empty hyperlink base and exports the PDF; clean-up deletes the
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
#include "office/pdf_links.h"
#include "office/scripted_prompts.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

struct WordOptions {
  std::string input;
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

// The run's settings once checked: what the desktop run hands the linker.
struct Settings {
  bool bates = false;
  std::string prefix;
  bool page_automation = false;
  std::string example;
  long long page = 0;
};

// The desktop run's checks of the mode and page settings, with its messages.
Settings check_settings(const WordOptions& options) {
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
  std::string example = trim(options.page_example.value_or(""));
  std::string page = trim(options.page.value_or(""));
  if (example.empty() || page.empty()) {
    throw std::runtime_error("Please enter both exemplary citation and page number for page automation");
  }
  std::string digits = page[0] == '+' || page[0] == '-' ? page.substr(1) : page;
  if (!is_ascii_digits(digits) || digits.size() > 18) throw std::runtime_error("Page number must be a valid integer");
  settings.page_automation = true;
  settings.example = example;
  settings.page = std::stoll(page);
  return settings;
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
ProgressCallback progress_bar() {
  if (!isatty(STDERR_FILENO)) return nullptr;
  return [](int percent, const std::string& status) {
    constexpr int kWidth = 30;
    int filled = percent * kWidth / 100;
    std::string shown = utf8_substr(status, 0, 40);
    std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent << "% "
              << shown << "\033[K" << std::flush;
  };
}

// Cleans the linker up however the run ends.
struct CleanupGuard {
  WordAutoLinkerCOM& linker;
  ~CleanupGuard() { linker.cleanup(); }
};

int run_word(const WordOptions& options) {
  Settings settings = check_settings(options);

  std::error_code ec;
  if (!fs::is_regular_file(options.input, ec)) throw std::runtime_error("File does not exist: " + options.input);
  if (!fs::is_directory(options.folder, ec)) throw std::runtime_error("Folder does not exist: " + options.folder);
  const std::string input = absolute(options.input);
  const std::string folder = absolute(options.folder);

  ScriptedPrompts prompts;
  WordAutoLinkerCOM linker(prompts);
  linker.bates_mode = settings.bates;  // names the working copy and the outputs

  // The outputs, all checked before anything is written.
  linker.original_doc_path = input;
  auto [word_name, pdf_name] = linker.default_output_names();
  const std::string output =
      options.output.empty() ? (fs::path(input).parent_path() / word_name).string() : absolute(options.output);
  std::optional<std::string> pdf;
  if (!options.no_pdf) {
    pdf = options.pdf.empty() ? (fs::path(output).parent_path() / pdf_name).string() : absolute(options.pdf);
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
  if (!linker.select_word_document()) {
    throw std::runtime_error(prompts.messages.empty() ? "Could not open document: " + input
                                                      : prompts.messages.back().text);
  }
  linker.target_folder = folder;
  linker.set_bates_mode(settings.bates, settings.prefix);
  linker.set_black_hyperlinks(options.hidden_links);
  if (settings.page_automation) {
    linker.set_page_automation(true, settings.example, settings.page);
  } else {
    linker.set_page_automation(false);
  }

  json links = json::array();
  json unmatched = json::array();
  linker.on_link_added = [&](const LinkAdded& link) {
    links.push_back({{"location", link.location},
                     {"text", link.text},
                     {"target", link.target},
                     {"file", link.file},
                     {"page", link.page ? json(*link.page) : json(nullptr)}});
  };
  linker.on_citation_without_file = [&](const std::string& location, const std::string& text) {
    unmatched.push_back({{"location", location}, {"text", text}});
  };

  ProgressCallback bar = progress_bar();
  int count = linker.process_document(bar);
  if (bar) std::cerr << "\n";

  fs::path output_folder = fs::path(output).parent_path();
  if (!output_folder.empty()) fs::create_directories(output_folder);
  try {
    linker.write_word_output(output);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Could not save documents: ") + e.what());
  }

  json pdf_links = nullptr;
  json pdf_written = nullptr;
  if (pdf) {
    if (linker.export_to_pdf_with_relative_links(*pdf)) {
      pdf_written = *pdf;
      try {
        pdf_links = office::census_pdf_links(*pdf).link_count;
      } catch (const std::exception& e) {
        std::cerr << "Warning: could not read the links of the PDF: " << e.what() << "\n";
      }
    } else {
      std::cerr << "Warning: the PDF could not be written; the Word document was saved: " << output << "\n";
    }
  }

  if (!options.report.empty()) {
    json report = {{"input", input},
                   {"output", output},
                   {"mode", settings.bates ? "bates" : "exhibit"},
                   {"links", links},
                   {"unmatched", unmatched},
                   {"pdf", pdf_written},
                   {"pdf_links", pdf_links}};
    write_atomically(absolute(options.report),
                     report.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
  }

  std::cout << count << " links added; " << unmatched.size() << " citations without a file; output: " << output
            << std::endl;
  return 0;
}

}  // namespace

Command add_word_command(CLI::App& app) {
  auto options = std::make_shared<WordOptions>();
  CLI::App* sub = app.add_subcommand("word", "Link the citations of a Word document (.docx, .doc)");
  sub->add_option("INPUT", options->input, "The Word document; it is only read")->required();
  sub->add_option("--folder", options->folder, "The exhibit folder (Bates PDFs in Bates mode)")->required();
  sub->add_option("--bates", options->bates_prefix, "Bates mode with this prefix (e.g. VORNA_)");
  sub->add_option("--page-example", options->page_example, "An example page citation (e.g. \"Ex. 5 at p. 12\")");
  sub->add_option("--page", options->page, "The page the example cites");
  sub->add_flag("--hidden-links", options->hidden_links, "Black, not underlined links");
  sub->add_option("--output", options->output, "The linked Word document (default: beside the input)");
  auto* pdf = sub->add_option("--pdf", options->pdf, "The PDF (default: beside the output)");
  auto* no_pdf = sub->add_flag("--no-pdf", options->no_pdf, "Write no PDF");
  pdf->excludes(no_pdf);
  sub->add_option("--report", options->report, "Write a JSON report of the links and the missing exhibits");
  return {sub, [options] { return run_word(*options); }};
}

}  // namespace parvello::cli

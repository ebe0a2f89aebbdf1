// parvello-cli word: one Word run of the desktop program, without choosers.
//
//   parvello-cli word INPUT --folder DIR [--bates PREFIX]
//       [--page-example TEXT --page N] [--hidden-links] [--output FILE]
//       [--pdf FILE | --no-pdf] [--report FILE]
//       [--filing-pdf FILE [--exhibit-order cited|number] [--slip-sheets]]
//
// The settings are checked as the desktop run checks them, and every output
// path is checked against the input, before anything is written. Then the
// linker makes its working copy beside the input, scans it, saves the output
// with an empty hyperlink base and exports the PDF; clean-up deletes the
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
#include "office/prompts/scripted_prompts.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

int run_word(const LinkingOptions& options) {
  LinkingSettings settings = check_settings(options);
  check_input_and_folder(options);
  const std::string input = absolute(options.input);
  const std::string folder = absolute(options.folder);

  ScriptedPrompts prompts;
  WordAutoLinkerCOM linker(prompts);
  linker.bates_mode = settings.bates;  // names the working copy and the outputs

  // The outputs, all checked before anything is written.
  linker.original_doc_path = input;
  auto [word_name, pdf_name] = linker.default_output_names();
  OutputPaths paths =
      plan_outputs(options, input, (fs::path(input).parent_path() / word_name).string(), pdf_name);
  const std::optional<std::string> filing = plan_filing_output(options.filing, input, paths);

  CleanupGuard<WordAutoLinkerCOM> guard{linker};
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

  RunOutcome outcome;
  outcome.bates = settings.bates;
  linker.on_link_added = [&](const LinkAdded& link) {
    outcome.links.push_back({{"location", link.location},
                     {"text", link.text},
                     {"target", link.target},
                     {"file", link.file},
                     {"page", link.page ? json(*link.page) : json(nullptr)}});
  };
  linker.on_citation_without_file = [&](const std::string& location, const std::string& text) {
    outcome.unmatched.push_back({{"location", location}, {"text", text}});
  };

  ProgressCallback bar = progress_bar_wanted() ? ProgressCallback(draw_progress_bar) : nullptr;
  outcome.links_added = linker.process_document(bar);
  if (bar) std::cerr << "\n";

  fs::path output_folder = fs::path(paths.output).parent_path();
  if (!output_folder.empty()) fs::create_directories(output_folder);
  try {
    linker.write_word_output(paths.output);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Could not save documents: ") + e.what());
  }

  if (paths.pdf) {
    if (linker.export_to_pdf_with_relative_links(*paths.pdf)) {
      outcome.pdf = *paths.pdf;
      outcome.pdf_links = pdf_link_count(*paths.pdf);
    } else {
      std::cerr << "Warning: the PDF could not be written"
                << (linker.last_pdf_error.empty() ? "" : " (" + linker.last_pdf_error + ")")
                << "; the Word document was saved: " << paths.output << "\n";
    }
  }

  if (filing) outcome.filing = build_filing_for_run(options.filing, *filing, input, settings.prefix, outcome);
  return finish_run(input, paths, outcome);
}

}  // namespace

Command add_word_command(CLI::App& app) {
  auto options = std::make_shared<LinkingOptions>();
  CLI::App* sub = app.add_subcommand("word", "Link the citations of a Word document (.docx, .doc)");
  add_linking_options(sub, *options, "The Word document; it is only read",
                      "The linked Word document (default: beside the input)");
  return {sub, [options] { return run_word(*options); }};
}

}  // namespace parvello::cli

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

namespace parvello::cli {

namespace {

int run_word(const LinkingOptions& options) {
  const LinkSettings settings = check_settings(options);
  const std::string input = absolute(options.input);

  // The outputs, all checked before anything is written.
  const std::string word_name = WordAutoLinkerCOM::output_names_for(input, settings.mode).first;
  const OutputPaths paths = plan_outputs(options, input, (fs::path(input).parent_path() / word_name).string());

  ScriptedPrompts prompts;
  WordAutoLinkerCOM linker(prompts);
  CleanupGuard<WordAutoLinkerCOM> guard{linker};
  // The settings come first: the mode names the working copy.
  throw_if_failed(linker.configure(settings));
  throw_if_failed(linker.open_document(input));

  // With a PDF the bar covers the export too, which takes most of the run.
  const int scan_share = scan_share_of_bar(paths);
  ProgressCallback bar = nullptr;
  if (progress_bar_wanted()) {
    bar = [scan_share](int percent, const std::string& status) { draw_progress_bar(percent * scan_share / 100, status); };
  }
  linker.process_document(bar);
  if (bar && !linker.outcome().ok()) std::cerr << "\n";
  check_scan(linker.outcome(), linker.page_warnings(), input, paths);

  fs::path output_folder = fs::path(paths.output).parent_path();
  if (!output_folder.empty()) fs::create_directories(output_folder);
  throw_if_failed(linker.write_word_output(paths.output), "Could not save documents");
  return export_and_finish(
      options, input, paths, settings.bates_prefix, bar != nullptr,
      [&linker](const std::string& pdf) { linker.export_to_pdf_with_relative_links(pdf); }, linker.outcome());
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

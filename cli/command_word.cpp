// parvello-cli word: one Word run of the desktop program, without choosers.
//
//   parvello-cli word INPUT... --folder DIR [--bates PREFIX]
//       [--page-example TEXT --page N] [--hidden-links] [--output FILE | --output-dir DIR]
//       [--pdf FILE | --no-pdf] [--report FILE] [--force]
//       [--filing-pdf FILE [--exhibit-order cited|number] [--slip-sheets] [--ocr] [--pdfa]]
//
// The settings are checked as the desktop run checks them, and every output
// path is checked against the input, before anything is written. Then the
// document is linked in a working copy and written with its PDF (and the
// filing PDF when asked) by the run the desktop program uses (link/run.h).
// The input is only ever read. Standard output gets one summary line; a
// progress bar goes to standard error when that is a terminal. Several
// inputs are linked in turn (cli/linking_batch.h).
#include <memory>

#include "cli/commands.h"
#include "cli/linking_batch.h"

namespace parvello::cli {

Command add_word_command(CLI::App& app) {
  auto options = std::make_shared<LinkingOptions>();
  CLI::App* sub = app.add_subcommand("word", "Link the citations of Word documents (.docx, .doc)");
  add_linking_options(sub, *options, "The Word documents; they are only read",
                      "The linked Word document (default: beside the input)");
  return {sub, [options] { return run_linking_command(*options, LinkerKind::word, std::nullopt); }};
}

}  // namespace parvello::cli

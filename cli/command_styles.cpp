// parvello-cli styles: the record and transcript citation styles there are.
//
//   parvello-cli styles [--styles FILE]
//
// One line per style: its name (what --style takes), an example, the court
// and what it cites. A styles file adds its styles and replaces built-in
// ones of the same names; its styles are marked "(styles file)". A bad
// styles file is a usage error (exit 2) whose message names the style and
// the fault.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/text.h"
#include "record/styles_file.h"

namespace parvello::cli {

namespace {

constexpr int kUsageError = 2;
constexpr std::size_t kColumnGap = 2;

struct StylesOptions {
  std::string styles_file;
};

using Row = std::vector<std::string>;

// Columns padded to their widest cell, counted in characters.
void print_table(const std::vector<Row>& rows) {
  std::vector<std::size_t> widths;
  for (const Row& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], utf8_length(row[c]));
  }
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - utf8_length(row[c]) + kColumnGap, ' ');
    }
    std::cout << line << "\n";
  }
}

int run_styles(const StylesOptions& options) {
  std::optional<std::string> file;
  if (!options.styles_file.empty()) file = options.styles_file;
  Result<record::StyleSet> styles = record::load_styles(file);
  if (!styles.ok()) {
    std::cerr << printable_text(styles.status().message()) << "\n";
    return kUsageError;
  }
  std::vector<Row> rows = {{"NAME", "EXAMPLE", "COURT", "CITES"}};
  for (const record::RecordStyle& style : styles->styles()) {
    std::string cites = style.description;
    if (style.source != record::kBuiltInStyles) cites += " (styles file)";
    rows.push_back({printable_text(style.name), printable_text(style.example),
                    printable_text(style.court.empty() ? "-" : style.court), printable_text(cites)});
  }
  print_table(rows);
  return 0;
}

}  // namespace

Command add_styles_command(CLI::App& app) {
  auto options = std::make_shared<StylesOptions>();
  CLI::App* sub = app.add_subcommand("styles", "List the record and transcript citation styles");
  sub->add_option("--styles", options->styles_file, "A styles file (JSON) that adds or overrides styles");
  return {sub, [options] { return run_styles(*options); }};
}

}  // namespace parvello::cli

// parvello-cli fix-pdf: repairs the links of a PDF that Word exported.
//
//   parvello-cli fix-pdf FILE
//
// Word writes a page link as an absolute file URL whose "#" is encoded
// ("file:///C:/Case/Ex.%205.pdf%23page=3"), which no viewer follows. This
// runs the link census and, when a link holds "%23page=", rewrites the file
// in place with relative targets and a literal "#page=". It prints what the
// census found and every target it changed. A file that needs no rewrite is
// left byte for byte as it was. Exit 0 when no "%23page=" is left, 1 when
// some is (or the file cannot be read, or may not be rewritten). The
// rewritten file keeps the permissions and owner of the original; a backup
// of the original never replaces an existing file.
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/commands.h"
#include "office/files/system_env.h"
#include "office/files/atomic_file.h"
#include "office/pdf/pdf_links.h"

namespace fs = std::filesystem;

namespace parvello::cli {

namespace {

int count_encoded(const office::LinkCensus& census) {
  int count = 0;
  for (const std::string& uri : census.uris) {
    if (uri.find("%23page=") != std::string::npos) ++count;
  }
  return count;
}

int run_fix_pdf(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw std::runtime_error("File does not exist: " + file);

  office::LinkCensus before = office::census_pdf_links(file);
  std::cout << file << ": " << before.link_count << " links, " << count_encoded(before)
            << " with an encoded page (%23page=)\n";
  if (!before.needs_fix) {
    std::cout << "No change needed; the file was left as it was.\n";
    return 0;
  }
  // The rewrite replaces the file: it must be one we may write, and one whose
  // owner the replacement keeps.
  const Status replaceable = office::check_may_replace(fs::canonical(file).string());
  if (!replaceable.ok()) throw std::runtime_error(replaceable.message());

  bool fixed = office::fix_word_pdf_encoding(office::system_env(), file);
  office::LinkCensus after = office::census_pdf_links(file);
  int changed = 0;
  for (std::size_t i = 0; i < before.uris.size() && i < after.uris.size(); ++i) {
    if (before.uris[i] == after.uris[i]) continue;
    std::cout << "  " << before.uris[i] << " -> " << after.uris[i] << "\n";
    ++changed;
  }
  std::cout << changed << " link targets rewritten\n";
  int left = count_encoded(after);
  if (left > 0 || after.needs_fix) {
    throw std::runtime_error(std::to_string(left) + " links still hold %23page=" +
                             (fixed ? std::string() : "; the rewrite failed and the file is as it was"));
  }
  return 0;
}

}  // namespace

Command add_fix_pdf_command(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand("fix-pdf", "Make the page links of a PDF exported by Word relative");
  sub->add_option("FILE", *file, "The PDF; rewritten in place when it needs it")->required();
  return {sub, [file] { return run_fix_pdf(*file); }};
}

}  // namespace parvello::cli

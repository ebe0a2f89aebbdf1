/*
 * Drives the linking code on a document, either the scan alone or a whole run, and reads links and
 * formulas back from files on disk. Both ways check the options first and turn a refusal into a
 * failed test and a failed outcome, so the caller still gets a result to inspect. The read-back
 * functions open the path anew, so they see what was saved and not what a document in memory
 * holds.
 */
#include "tests/support/linking.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/link_targets.h"
#include "core/page_counts.h"
#include "link/scan.h"
#include "link/style_registry.h"
#include "office/docx/docx_document.h"
#include "office/pdf/pdf_link_list.h"
#include "office/xlsx/xlsx_workbook.h"

namespace parvello::testing {

Scan scan(LinkableDocument& document, const LinkOptions& options, Env& env, RunProgress* progress) {
  Scan result;
  Result<LinkSettings> settings = LinkSettings::check(options);
  // EXPECT and not ASSERT, which would return without a value; the check below then keeps
  // *settings from being read after a refusal.
  EXPECT_TRUE(settings.ok()) << settings.status().message();
  if (!settings.ok()) {
    result.outcome.fail(settings.status());
    return result;
  }
  result.outcome.mode = settings->mode();
  // Declared before the styles that are built with it, so it is destroyed after them.
  PageCounts page_counts;
  page_counts.set_counter(office::pdf_page_count);
  Result<std::vector<std::unique_ptr<CitationStyle>>> styles =
      styles_in_force(StyleContext{*settings, document.kind(), env, page_counts});
  if (!styles.ok()) {
    result.outcome.fail(styles.status());
    return result;
  }
  NoProgress quiet;
  Result<int> links = scan_document(document, *styles, *settings, progress ? *progress : quiet, result.outcome);
  // Copied before the scan's result is checked, so a failed scan keeps its page warnings too.
  for (const std::string& warning : page_counts.warnings()) result.outcome.warnings.push_back(warning);
  if (!links.ok()) {
    result.outcome.fail(links.status());
  } else {
    result.links = *links;
  }
  return result;
}

RunResult run(LinkableDocument& document, const LinkOptions& options, const OutputPaths& paths, Env& env,
              RunProgress* progress) {
  Result<LinkSettings> settings = LinkSettings::check(options);
  EXPECT_TRUE(settings.ok()) << settings.status().message();
  if (!settings.ok()) {
    RunResult refused;
    refused.outcome.fail(settings.status());
    return refused;
  }
  GivenOutputs outputs(paths);
  NoProgress quiet;
  return run_linking({*settings, document, outputs, env, progress ? *progress : quiet, {}});
}

std::ostream& operator<<(std::ostream& out, const Placed& placed) {
  return out << "{'" << placed.anchor << "' -> " << placed.address << " # " << placed.sub_address << "}";
}

std::vector<Placed> links_of_docx(const std::string& path) {
  std::unique_ptr<office::DocxDocument> document = office::DocxDocument::open(office::system_env(), path, true);
  std::vector<Placed> links;
  for (const office::HyperlinkRef& link : document->hyperlinks()) {
    const std::string target = document->hyperlink_target(link);
    // The target is split before it is decoded, so an escaped %23 in a file name stays in the
    // address. "a%20b.pdf#page=3" gives the address "a b.pdf" and the sub-address "page=3", which
    // is left undecoded; without a "#" the whole target is the address.
    const std::size_t hash = target.find('#');
    links.push_back({document->text(link.story, document->hyperlink_span(link)),
                     percent_decoded(target.substr(0, hash)),
                     hash == std::string::npos ? "" : target.substr(hash + 1)});
  }
  return links;
}

std::vector<std::string> link_stories_of_docx(const std::string& path) {
  std::unique_ptr<office::DocxDocument> document = office::DocxDocument::open(office::system_env(), path, true);
  std::vector<std::string> stories;
  // The same walk as in links_of_docx, so entry i here is the story of link i there.
  for (const office::HyperlinkRef& link : document->hyperlinks()) {
    stories.push_back(link.story == office::Story::main        ? "main"
                      : link.story == office::Story::footnotes ? "footnotes"
                                                               : "endnotes");
  }
  return stories;
}

std::optional<std::string> formula_of(const std::string& workbook, const std::string& cell) {
  std::unique_ptr<office::XlsxWorkbook> book = office::XlsxWorkbook::open(office::system_env(), workbook);
  std::optional<office::CellRef> ref = office::parse_cell_ref(cell);
  EXPECT_TRUE(ref) << cell;
  // A cell name that does not parse has already failed the test, and gives no formula.
  return ref ? book->active_sheet().formula(*ref) : std::nullopt;
}

}  // namespace parvello::testing

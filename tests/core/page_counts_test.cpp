/*
 * Checks how a cited page is judged against the length of its PDF. A test gives PageCounts a
 * counter that reads one file's length, then calls check_page, which answers with the page to
 * link, the count, an outcome and perhaps a reason. Counts and warnings stay in the object until
 * clear(), so the order of the checks within a test matters.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/page_counts.h"

namespace parvello {
namespace {

struct CheckCase {
  std::string path;
  long long page;
  // Empty when the link must go to the file without a page, as for page 21 of a 20-page PDF.
  std::optional<long long> linked_page;
  std::optional<long long> page_count;
  CitationOutcome outcome;
  bool has_reason;
};

TEST(PageCounts, ACitedPageIsCheckedAgainstItsPdf) {
  std::map<std::string, int> asked;
  PageCounts counts;
  counts.set_counter([&asked](const std::string& path) -> Result<long long> {
    ++asked[path];
    if (path == "/x/Ex. 9.pdf") return Status::corrupt("Could not read the page count of /x/Ex. 9.pdf: damaged");
    return 20;
  });
  const CheckCase cases[] = {
      {"/x/Ex. 7.pdf", 20, 20, 20, CitationOutcome::linked, false},
      {"/x/Ex. 7.pdf", 1, 1, 20, CitationOutcome::linked, false},
      {"/x/Ex. 7.pdf", 21, std::nullopt, 20, CitationOutcome::page_past_end, true},
      {"/x/Ex. 7.PDF", 21, std::nullopt, 20, CitationOutcome::page_past_end, true},
      // An unreadable PDF keeps its page, unchecked; another kind of file is not read.
      {"/x/Ex. 9.pdf", 50, 50, std::nullopt, CitationOutcome::linked, true},
      {"/x/Ex. 9.pdf", 51, 51, std::nullopt, CitationOutcome::linked, true},
      {"/x/Ex. 8.docx", 50, 50, std::nullopt, CitationOutcome::linked, false},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.path + " p. " + std::to_string(c.page));
    PageCheck check = counts.check_page(c.path, c.page);
    EXPECT_EQ(check.page, c.linked_page);
    EXPECT_EQ(check.page_count, c.page_count);
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.reason.has_value(), c.has_reason);
  }
  // One call per path, though Ex. 9.pdf was checked twice: a failed reading is remembered just as
  // a count is. Paths differ by case, so .PDF and .pdf are asked for separately, and the .docx
  // never reaches the counter.
  EXPECT_EQ(asked, (std::map<std::string, int>{{"/x/Ex. 7.PDF", 1}, {"/x/Ex. 7.pdf", 1}, {"/x/Ex. 9.pdf", 1}}));
  // Two checks of the unreadable file give one warning, not two.
  ASSERT_EQ(counts.warnings().size(), 1u);
  EXPECT_NE(counts.warnings()[0].find("Ex. 9.pdf: damaged"), std::string::npos);

  // Counts and warnings are forgotten but the counter stays, so the next check asks again and the
  // tally goes from 1 to 2.
  counts.clear();
  counts.check_page("/x/Ex. 7.pdf", 3);
  EXPECT_EQ(asked["/x/Ex. 7.pdf"], 2);
  EXPECT_TRUE(counts.warnings().empty());
}

TEST(PageCounts, WithoutACounterNothingIsChecked) {
  PageCounts counts;
  PageCheck check = counts.check_page("/x/Ex. 7.pdf", 999);
  EXPECT_EQ(check.page, 999);
  EXPECT_EQ(check.outcome, CitationOutcome::linked);
  EXPECT_FALSE(check.reason);
  // Asking for the count itself fails without a counter, while check_page lets the page through
  // and warns of nothing.
  EXPECT_FALSE(counts.count("/x/Ex. 7.pdf").ok());
  EXPECT_TRUE(counts.warnings().empty());
}

TEST(PageCounts, ACounterThatThrowsCountsAsUnreadable) {
  PageCounts counts;
  // The exception must not leave check_page: it ends as a failed count does, with the page kept
  // and one warning.
  counts.set_counter([](const std::string&) -> Result<long long> { throw std::runtime_error("boom"); });
  PageCheck check = counts.check_page("/x/Ex. 7.pdf", 3);
  EXPECT_EQ(check.page, 3);
  EXPECT_EQ(counts.warnings().size(), 1u);
}

}  // namespace
}  // namespace parvello

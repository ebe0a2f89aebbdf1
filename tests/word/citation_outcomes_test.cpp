// What becomes of each citation of a Word document: linked with or without
// its page, or not linked, and why; checked against PDFs of known length.
#include <filesystem>

#include "tests/office/pdf/test_pdfs.h"
#include "tests/word/word_fixture.h"

namespace parvello::testing {
namespace {

// Runs briefs through the scan against a folder of PDFs and compares the resulting records as
// whole values. A scanning test fills the folder, opens a brief, stores the scan in the fixture,
// then reads it back as flat rows, whose equality and printing let one expectation cover every
// citation in order. Fields outside the rows are checked on the records by index. The last test
// scans nothing and only has settings refused.
struct Outcome {
  std::string location;
  std::string text;
  CitationOutcome outcome;
  std::optional<long long> page;
  std::optional<long long> page_count;
  std::optional<std::string> target;
  bool operator==(const Outcome&) const = default;
};

// Used by the test library to print rows that differ. An absent optional shows as "-", so an
// unknown page count reads "page 5 of -".
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "{" << o.location << " '" << o.text << "' " << outcome_name(o.outcome) << " page "
      << (o.page ? std::to_string(*o.page) : "-") << " of " << (o.page_count ? std::to_string(*o.page_count) : "-")
      << " -> " << o.target.value_or("-") << "}";
  return out;
}

class OutcomeTest : public WordTest {
 protected:
  // Assign this before calling records() or outcomes(): both read from it, and records() returns a
  // reference into it.
  Scan scanned;
  const std::vector<CitationRecord>& records() const { return scanned.outcome.citations; }

  // Copies only the fields compared as a row; reason, identifier, file and bates_number are left
  // out, so tests check those through records().
  std::vector<Outcome> outcomes() const {
    std::vector<Outcome> found;
    for (const CitationRecord& r : records()) {
      found.push_back({r.location, r.text, r.outcome, r.page, r.page_count, r.target});
    }
    return found;
  }
};

TEST_F(OutcomeTest, APageIsCheckedAgainstItsPdf) {
  write_blank_pdf(folder.file("Ex. 7.pdf"), 20);
  folder.touch("Ex. 8.pdf");  // empty: cannot be read
  auto document = open_brief({"P Ex. 7 at p. 20.", "P Ex. 7 at p. 21.", "P Ex. 8 at p. 5.",
                               "P Ex. 7, p. 3 and later Ex. 7 at p. 9."});
  scanned = scan(*document, page_options());
  // The citation of page 21 in a 20-page PDF counts too: it keeps a link to the file, without the
  // page.
  EXPECT_EQ(scanned.links, 5);

  using O = CitationOutcome;
  EXPECT_EQ(outcomes(), (std::vector<Outcome>{
                            {"Paragraph 1", "Ex. 7", O::linked, 20, 20, "Ex. 7.pdf#page=20"},
                            {"Paragraph 2", "Ex. 7", O::page_past_end, 21, 20, "Ex. 7.pdf"},
                            {"Paragraph 3", "Ex. 8", O::linked, 5, std::nullopt, "Ex. 8.pdf#page=5"},
                            // Each citation takes its own page, never the later one's.
                            {"Paragraph 4", "Ex. 7", O::linked, 3, 20, "Ex. 7.pdf#page=3"},
                            {"Paragraph 4", "Ex. 7", O::linked, 9, 20, "Ex. 7.pdf#page=9"},
                        }));
  // A reason does not mean there is no link: this citation was linked without its page.
  EXPECT_TRUE(records()[1].reason);
  EXPECT_TRUE(records()[2].reason);  // linked without a check
  ASSERT_EQ(scanned.outcome.warnings.size(), 1u);
  EXPECT_NE(scanned.outcome.warnings[0].find("Ex. 8.pdf"), std::string::npos);

  // Read back from the document itself, so the links placed are checked as well as the records;
  // the empty entry is the page past the end.
  std::vector<std::string> sub_addresses;
  for (const Placed& link : placed(*document)) sub_addresses.push_back(link.sub_address);
  EXPECT_EQ(sub_addresses, (std::vector<std::string>{"page=20", "", "page=5", "page=3", "page=9"}));
}

TEST_F(OutcomeTest, BatesNumbersOutsideTheProductionGetNoLink) {
  // The name gives only the first number; the five pages make it cover 1 to 5. The next file
  // covers 11 to 15, so 7 falls between them, 40 lies beyond both, and 15 is page 15 - 11 + 1 = 5.
  write_blank_pdf(folder.file("VORNA_000001.pdf"), 5);
  write_blank_pdf(folder.file("VORNA_000011-VORNA_000015.pdf"), 5);
  auto document = open_brief({"P VORNA_000003, VORNA_000007, VORNA_000015 and VORNA_000040."}, "Brief.docx",
                              LinkMode::bates);
  scanned = scan(*document, options(LinkMode::bates));
  EXPECT_EQ(scanned.links, 2);

  using O = CitationOutcome;
  EXPECT_EQ(outcomes(),
            (std::vector<Outcome>{
                {"Paragraph 1", "VORNA_000003", O::linked, 3, 5, "VORNA_000001.pdf#page=3"},
                {"Paragraph 1", "VORNA_000007", O::not_in_production, std::nullopt, std::nullopt, std::nullopt},
                {"Paragraph 1", "VORNA_000015", O::linked, 5, 5, "VORNA_000011-VORNA_000015.pdf#page=5"},
                {"Paragraph 1", "VORNA_000040", O::not_in_production, std::nullopt, std::nullopt, std::nullopt},
            }));
  // The number is recorded even though no PDF holds it.
  EXPECT_EQ(records()[1].bates_number, 7);
  EXPECT_NE(records()[1].reason.value_or("").find("gap"), std::string::npos);
  EXPECT_NE(records()[3].reason.value_or("").find("past the end"), std::string::npos);
  EXPECT_EQ(scanned.outcome.unmatched(), 2);
}

TEST_F(OutcomeTest, AnIdentifierARangeOnlyImpliesIsCitedButNotLinked) {
  folder.touch("Ex. 3.pdf");
  // Present so that exhibit 4 goes unlinked because it is only implied, not for want of a file.
  folder.touch("Ex. 4.pdf");
  auto document = open_brief({"P See Exs. 3\u20135 and Ex. 9."});
  scanned = scan(*document, options());
  EXPECT_EQ(scanned.links, 1);
  ASSERT_EQ(records().size(), 4u);
  using O = CitationOutcome;
  EXPECT_EQ(outcomes(), (std::vector<Outcome>{
                            {"Paragraph 1", "Exs. 3", O::linked, std::nullopt, std::nullopt, "Ex. 3.pdf"},
                            {"Paragraph 1", "3\u20135", O::skipped, std::nullopt, std::nullopt, std::nullopt},
                            {"Paragraph 1", "5", O::no_file, std::nullopt, std::nullopt, std::nullopt},
                            {"Paragraph 1", "Ex. 9", O::no_file, std::nullopt, std::nullopt, std::nullopt},
                        }));
  // The 4 is not written in the brief, so its record carries the range "3–5" as text and the 4 as
  // identifier.
  EXPECT_EQ(records()[1].identifier, "4");
  EXPECT_EQ(records()[1].file, folder.file("Ex. 4.pdf"));
  EXPECT_EQ(records()[2].identifier, "5");
}

// An example that teaches nothing is refused before anything is scanned.
TEST_F(OutcomeTest, AnExampleThatTeachesNothingStopsTheRun) {
  // The second argument is the page said to be cited in the example; 13 is not in a text that
  // cites 12, so no style can be learned.
  Result<LinkSettings> refused = LinkSettings::check(page_options("Ex. 5 at p. 12", "13"));
  EXPECT_EQ(refused.status().message(),
            "Could not learn the page-citation style: page 13 does not appear in 'Ex. 5 at p. 12'");
}

}  // namespace
}  // namespace parvello::testing

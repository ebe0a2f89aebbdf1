// What becomes of each cell of the column scan, checked against PDFs of known
// length: a page past the end of its PDF, a Bates number outside the
// production.
#include "tests/excel/excel_fixture.h"
#include "tests/office/pdf/test_pdfs.h"

namespace parvello::testing {
namespace {

// The scan is kept in the fixture because records() returns a reference into it; a test must
// assign scanned before it reads any record.
class CellOutcomeTest : public ExcelTest {
 protected:
  Scan scanned;
  const std::vector<CitationRecord>& records() const { return scanned.outcome.citations; }
};

TEST_F(CellOutcomeTest, APagePastTheEndLinksTheFileWithoutAPage) {
  write_blank_pdf(folder.file("Ex. 7.pdf"), 20);
  auto document = open_column(
      {{2, text_cell(2, "Ex. 7 at p. 20")}, {3, text_cell(3, "Ex. 7 at p. 21")}, {4, text_cell(4, "Ex. 8 at p. 2")}});
  scanned = scan(*document, page_options());
  // Two links from three cells: Ex. 7 is linked both times, once without its page, and Ex. 8 has
  // no file.
  EXPECT_EQ(scanned.links, 2);
  const std::string workbook = written(*document);
  EXPECT_EQ(formula_of(workbook, "B2"), "=HYPERLINK(\"Ex. 7.pdf#page=20\",\"Ex. 7 at p. 20\")");
  EXPECT_EQ(formula_of(workbook, "B3"), "=HYPERLINK(\"Ex. 7.pdf\",\"Ex. 7 at p. 21\")");

  // An assertion that stops the test, because the lines below index the records.
  ASSERT_EQ(records().size(), 3u);
  EXPECT_EQ(records()[0].outcome, CitationOutcome::linked);
  EXPECT_EQ(records()[0].page_count, 20);
  EXPECT_EQ(records()[1].outcome, CitationOutcome::page_past_end);
  // The record keeps the page as cited, 21, although the link was written without one.
  EXPECT_EQ(records()[1].page, 21);
  EXPECT_EQ(records()[1].page_count, 20);
  EXPECT_EQ(records()[1].target, "Ex. 7.pdf");
  EXPECT_EQ(records()[1].location, "Row 3");
  EXPECT_EQ(records()[2].outcome, CitationOutcome::no_file);
  EXPECT_EQ(records()[2].identifier, "8");
}

TEST_F(CellOutcomeTest, BatesNumbersOutsideTheProductionGetNoLink) {
  // A file named with a single number covers as many numbers as it has pages, here 1 to 5; the
  // other states its range, 11 to 15. So 7 falls in the gap and 40 beyond the last file.
  write_blank_pdf(folder.file("VORNA_000001.pdf"), 5);
  write_blank_pdf(folder.file("VORNA_000011-000015.pdf"), 5);
  auto document = open_column({{2, text_cell(2, "VORNA_000005")},
                               {3, text_cell(3, "VORNA_000007")},
                               {4, text_cell(4, "VORNA_000040")},
                               {5, text_cell(5, "VORNA_000012")}},
                              "Book.xlsx", LinkMode::bates);
  scanned = scan(*document, options(LinkMode::bates));
  EXPECT_EQ(scanned.links, 2);
  const std::string workbook = written(*document);
  // The page is the number less the file's first number, plus one: 5 - 1 + 1 = 5 here, and 12 - 11
  // + 1 = 2 for row 5.
  EXPECT_EQ(formula_of(workbook, "B2"), "=HYPERLINK(\"VORNA_000001.pdf#page=5\",\"VORNA_000005\")");
  EXPECT_EQ(formula_of(workbook, "B3"), std::nullopt);
  EXPECT_EQ(formula_of(workbook, "B4"), std::nullopt);
  EXPECT_EQ(formula_of(workbook, "B5"), "=HYPERLINK(\"VORNA_000011-000015.pdf#page=2\",\"VORNA_000012\")");

  ASSERT_EQ(records().size(), 4u);
  EXPECT_EQ(records()[1].outcome, CitationOutcome::not_in_production);
  EXPECT_EQ(records()[1].bates_number, 7);
  EXPECT_EQ(records()[2].outcome, CitationOutcome::not_in_production);
  EXPECT_EQ(records()[3].page_count, 5);
  // Numbers outside the production count as unmatched, though their outcome is not no_file.
  EXPECT_EQ(scanned.outcome.unmatched(), 2);
  EXPECT_EQ(records()[2].text, "VORNA_000040");
  EXPECT_EQ(records()[2].kind, "bates");
}

}  // namespace
}  // namespace parvello::testing

// What becomes of each cell of the column scan, checked against PDFs of known
// length: a page past the end of its PDF, a Bates number outside the
// production.
#include "tests/excel/linker_fixture.h"
#include "tests/office/pdf/test_pdfs.h"

namespace parvello::testing {
namespace {

class CellOutcomeTest : public ExcelLinkerTest {
 protected:
  void SetUp() override { ready(2); }

  const std::vector<CitationRecord>& records() const { return linker.outcome().citations; }

  std::optional<std::string> formula(long row) const {
    auto found = excel->cells.find({row, 2});
    return found == excel->cells.end() ? std::nullopt : found->second.formula;
  }
};

TEST_F(CellOutcomeTest, APagePastTheEndLinksTheFileWithoutAPage) {
  write_blank_pdf(folder.file("Ex. 7.pdf"), 20);
  ASSERT_TRUE(linker.set_page_automation(true, "Ex. 5 at p. 12", 12).ok());
  excel->set(2, 2, std::string("Ex. 7 at p. 20"));
  excel->set(3, 2, std::string("Ex. 7 at p. 21"));
  excel->set(4, 2, std::string("Ex. 8 at p. 2"));
  EXPECT_EQ(linker.process_excel_column(), 2);
  EXPECT_EQ(formula(2), "=HYPERLINK(\"Ex. 7.pdf#page=20\",\"Ex. 7 at p. 20\")");
  EXPECT_EQ(formula(3), "=HYPERLINK(\"Ex. 7.pdf\",\"Ex. 7 at p. 21\")");

  ASSERT_EQ(records().size(), 3u);
  EXPECT_EQ(records()[0].outcome, CitationOutcome::linked);
  EXPECT_EQ(records()[0].page_count, 20);
  EXPECT_EQ(records()[1].outcome, CitationOutcome::page_past_end);
  EXPECT_EQ(records()[1].page, 21);
  EXPECT_EQ(records()[1].page_count, 20);
  EXPECT_EQ(records()[1].target, "Ex. 7.pdf");
  EXPECT_EQ(records()[1].location, "Row 3");
  EXPECT_EQ(records()[2].outcome, CitationOutcome::no_file);
  EXPECT_EQ(records()[2].identifier, "8");
}

TEST_F(CellOutcomeTest, BatesNumbersOutsideTheProductionGetNoLink) {
  write_blank_pdf(folder.file("VORNA_000001.pdf"), 5);
  write_blank_pdf(folder.file("VORNA_000011-000015.pdf"), 5);
  linker.set_mode("bates", "VORNA_");
  excel->set(2, 2, std::string("VORNA_000005"));
  excel->set(3, 2, std::string("VORNA_000007"));
  excel->set(4, 2, std::string("VORNA_000040"));
  excel->set(5, 2, std::string("VORNA_000012"));
  EXPECT_EQ(linker.process_excel_column(), 2);
  EXPECT_EQ(formula(2), "=HYPERLINK(\"VORNA_000001.pdf#page=5\",\"VORNA_000005\")");
  EXPECT_EQ(formula(3), std::nullopt);
  EXPECT_EQ(formula(4), std::nullopt);
  EXPECT_EQ(formula(5), "=HYPERLINK(\"VORNA_000011-000015.pdf#page=2\",\"VORNA_000012\")");

  ASSERT_EQ(records().size(), 4u);
  EXPECT_EQ(records()[1].outcome, CitationOutcome::not_in_production);
  EXPECT_EQ(records()[1].bates_number, 7);
  EXPECT_EQ(records()[2].outcome, CitationOutcome::not_in_production);
  EXPECT_EQ(records()[3].page_count, 5);
  EXPECT_EQ(linker.outcome().unmatched(), 2);
  EXPECT_EQ(records()[2].text, "VORNA_000040");
}

}  // namespace
}  // namespace parvello::testing

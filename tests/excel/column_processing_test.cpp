// The column scan of the Excel linker against the Excel double: which rows
// are read, what each cell becomes, the fallbacks when Excel refuses, the
// hidden-link option and the summary.
#include <filesystem>

#include "tests/excel/linker_fixture.h"

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

class ColumnScanTest : public ExcelLinkerTest {
 protected:
  void SetUp() override {
    for (const char* name : {"Ex. 5.pdf", "Ex. 6.pdf", "Ex. 7.pdf", "Ex. 12.pdf", "Ex. 40.pdf", "Ex. 60.pdf",
                             "Ex. 108.pdf", "Ex. 112.pdf", "Ex. 200.pdf", "VORNA_000100.pdf"}) {
      folder.touch(name);
    }
    ready(2);
  }
  std::optional<std::string> formula(long row) const {
    auto found = excel->cells.find({row, 2});
    return found == excel->cells.end() ? std::nullopt : found->second.formula;
  }
};

TEST_F(ColumnScanTest, RowsScannedFollowTheUsedRangeAndThePreScan) {
  struct Case {
    std::array<long, 4> used_range;  // first row, first column, rows, columns
    long data_row;
    bool linked;
  };
  const Case cases[] = {
      {{1, 1, 5, 2}, 5, true},        // header and rows 2 to 5
      {{1, 1, 3, 2}, 40, true},       // beyond the used range, within 50 rows
      {{1, 1, 3, 2}, 60, false},      // beyond the pre-scan's 50 rows
      {{1, 1, 100, 2}, 108, true},    // limit 110
      {{1, 1, 100, 2}, 112, false},
      {{150, 1, 51, 2}, 200, true},   // a used range below row 1 ends at its own last row
  };
  for (const Case& c : cases) {
    excel->cells.clear();
    excel->used_range = c.used_range;
    excel->set(1, 2, std::string("Exhibit"));
    excel->set(c.data_row, 2, static_cast<double>(c.data_row));
    int count = linker.process_excel_column();
    EXPECT_EQ(count, c.linked ? 1 : 0) << c.data_row;
    EXPECT_EQ(formula(c.data_row).has_value(), c.linked) << c.data_row;
  }
}

TEST_F(ColumnScanTest, NothingToScan) {
  excel->set(1, 2, std::string("Exhibit"));
  std::string trace_text = traced([&] { EXPECT_EQ(linker.process_excel_column(), 0); });
  EXPECT_THAT(trace_text, HasSubstr("Actual last row with data: 1"));
  EXPECT_THAT(trace_text, HasSubstr("No data rows found to process"));

  ExcelAutoLinker without_column(prompts, fake_excel_factory(excel));
  prompts.open_file_answers.push_back(folder.file("Book.xlsx"));
  ASSERT_TRUE(without_column.select_excel_file());
  EXPECT_EQ(without_column.process_excel_column(), 0);
  ExcelAutoLinker without_workbook(prompts, fake_excel_factory(excel));
  without_workbook.select_column(2);
  EXPECT_EQ(without_workbook.process_excel_column(), 0);
}

TEST_F(ColumnScanTest, WhatEachCellBecomes) {
  struct Case {
    excel::CellValue value;
    std::optional<std::string> formula;  // nothing: the cell stays as it was
  };
  const Case cases[] = {
      {5.0, "=HYPERLINK(\"Ex. 5.pdf\",\"5\")"},
      {std::string("12.0"), "=HYPERLINK(\"Ex. 12.pdf\",\"12\")"},
      {std::string(" Ex. 6 "), "=HYPERLINK(\"Ex. 6.pdf\",\"Ex. 6\")"},
      {std::string("Exhibit \"7\" (copy)"), std::nullopt},
      {std::string("Ex. 7 \"signed\""), "=HYPERLINK(\"Ex. 7.pdf\",\"Ex. 7 \"\"signed\"\"\")"},
      {std::string("007"), "=HYPERLINK(\"Ex. 7.pdf\",\"007\")"},
      {std::string("#N/A"), std::nullopt},
      {std::string("None"), std::nullopt},
      {std::string("null"), std::nullopt},
      {std::string("  "), std::nullopt},
      {excel::CellValue{}, std::nullopt},
      {std::string("Exhibit"), std::nullopt},
      {std::string("Ex. 9"), std::nullopt},
      {true, std::nullopt},
  };
  long row = 2;
  for (const Case& c : cases) excel->set(row++, 2, c.value);
  linker.process_excel_column();
  row = 2;
  for (const Case& c : cases) {
    EXPECT_EQ(formula(row), c.formula) << "row " << row;
    if (!c.formula) {
      EXPECT_EQ(excel->cell(row, 2).value, c.value) << "row " << row;
    }
    ++row;
  }
  // 'Exhibit "7" (copy)', "Exhibit", "Ex. 9" and "True" named no file.
  std::vector<CitationRecord> unmatched;
  for (const CitationRecord& record : linker.outcome().citations) {
    if (record.outcome == CitationOutcome::no_file) unmatched.push_back(record);
  }
  ASSERT_EQ(unmatched.size(), 4u);
  EXPECT_EQ(unmatched[2].location, "Row 14");
  EXPECT_EQ(unmatched[2].text, "Ex. 9");
}

TEST_F(ColumnScanTest, BatesAndPageTargets) {
  struct Case {
    std::string mode;
    bool page_pattern;
    std::string cell;
    std::string target;
    std::string tip;  // seen through the fallback
  };
  const Case cases[] = {
      {"bates", false, "VORNA_000103", "VORNA_000100.pdf#page=4", "Bates 103 - Page 4 of VORNA_000100.pdf"},
      {"exhibit", true, "Ex. 5 at p. 12", "Ex. 5.pdf#page=12", "Link to Ex. 5.pdf page 12"},
      {"exhibit", true, "Ex. 5 at p. 0", "Ex. 5.pdf", "Link to Ex. 5.pdf"},
      // The page is the one written with the exhibit linked, not with the first citation.
      {"exhibit", true, "Ex. 9 at p. 3 and Exhibit 7 at p. 9", "Ex. 7.pdf#page=9", "Link to Ex. 7.pdf page 9"},
      {"exhibit", true, "Ex. 7, p. 3 and later Ex. 7 at p. 9", "Ex. 7.pdf", "Link to Ex. 7.pdf"},
      {"exhibit", false, "Ex. 5 at p. 12", "Ex. 5.pdf", "Link to Ex. 5.pdf"},
  };
  excel->switches.refuse_formula = true;
  for (const Case& c : cases) {
    excel->cells.clear();
    linker.set_mode(c.mode, c.mode == "bates" ? "VORNA_" : "");
    if (c.page_pattern) {
      linker.set_page_automation(true, "Ex. 5 at p. 12", 12);
    } else {
      linker.set_page_automation(false);
    }
    excel->set(2, 2, c.cell);
    EXPECT_EQ(linker.process_excel_column(), 1) << c.cell;
    ASSERT_EQ(excel->cell(2, 2).links.size(), 1u) << c.cell;
    EXPECT_EQ(excel->cell(2, 2).links[0].address, c.target) << c.cell;
    EXPECT_EQ(excel->cell(2, 2).links[0].screen_tip, c.tip) << c.cell;
    EXPECT_EQ(excel->cell(2, 2).links[0].text_to_display, c.cell) << c.cell;
  }
}

TEST_F(ColumnScanTest, AnExampleThatTeachesNothingLinksNothing) {
  EXPECT_FALSE(linker.set_page_automation(true, "no citation here", 4).ok());
  excel->set(2, 2, std::string("Ex. 5 at p. 12"));
  EXPECT_EQ(linker.process_excel_column(), 0);
  EXPECT_EQ(formula(2), std::nullopt);
}

TEST_F(ColumnScanTest, ACellHoldsTheLinkOfItsFirstExhibitWithAFile) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Exhibits 3 and 5", "=HYPERLINK(\"Ex. 5.pdf\",\"Exhibits 3 and 5\")"},
      {"Exs. 4\u20136", "=HYPERLINK(\"Ex. 5.pdf\",\"Exs. 4\u20136\")"},
      {"Exhibit 7 and Ex. 5", "=HYPERLINK(\"Ex. 7.pdf\",\"Exhibit 7 and Ex. 5\")"},
      {"Exhibits 9", std::nullopt},
      {"Index. 5", std::nullopt},
      {"Apex 5 Holdings", std::nullopt},
  };
  long row = 2;
  for (const auto& [text, expected] : cases) excel->set(row++, 2, text);
  linker.process_excel_column();
  row = 2;
  for (const auto& [text, expected] : cases) EXPECT_EQ(formula(row++), expected) << text;
}

TEST_F(ColumnScanTest, FallbacksWhenExcelRefuses) {
  struct Case {
    bool refuse_formula, refuse_add, refuse_value;
    int count;
    std::string method;  // of the record; empty for a failure
    std::string error;
  };
  const Case cases[] = {
      {false, false, false, 1, "HYPERLINK formula", ""},
      {true, false, false, 1, "Hyperlinks.Add", ""},
      {true, true, false, 0, "", "Hyperlinks.Add refused"},
      {true, true, true, 0, "", "All methods failed: Value refused"},
  };
  for (const Case& c : cases) {
    excel->cells.clear();
    excel->set(2, 2, 5.0);
    excel->switches.refuse_formula = c.refuse_formula;
    excel->switches.refuse_hyperlinks_add = c.refuse_add;
    excel->switches.refuse_value = c.refuse_value;
    EXPECT_EQ(linker.process_excel_column(), c.count);
    ASSERT_EQ(linker.outcome().citations.size(), 1u);
    const CitationRecord& record = linker.outcome().citations[0];
    EXPECT_EQ(record.method.value_or(""), c.method);
    EXPECT_EQ(record.reason.value_or(""), c.error);
    EXPECT_EQ(record.outcome, c.error.empty() ? CitationOutcome::linked : CitationOutcome::skipped);
    if (c.refuse_add && !c.refuse_value) {
      EXPECT_EQ(excel->cell(2, 2).value, excel::CellValue{std::string("5")}) << "the display text stays";
    }
  }
}

TEST_F(ColumnScanTest, OnlyTheRefusedRowFallsBack) {
  excel->set(2, 2, 5.0);
  excel->set(3, 2, 6.0);
  excel->switches.refused_formula_rows = {3};
  EXPECT_EQ(linker.process_excel_column(), 2);
  EXPECT_TRUE(formula(2));
  EXPECT_FALSE(formula(3));
  EXPECT_EQ(excel->cell(3, 2).links.size(), 1u);
}

TEST_F(ColumnScanTest, AnExistingLinkIsReplaced) {
  excel->set(2, 2, std::string("Ex. 5"));
  excel->cell(2, 2).links = {{"http://old", "old", ""}};
  linker.process_excel_column();
  EXPECT_TRUE(excel->cell(2, 2).links.empty());
  EXPECT_EQ(formula(2), "=HYPERLINK(\"Ex. 5.pdf\",\"Ex. 5\")");
}

TEST_F(ColumnScanTest, HiddenLinksAreBlackAndNotUnderlinedWhicheverMethodMadeThem) {
  linker.set_black_hyperlinks(true);
  excel->set(2, 2, 5.0);
  excel->set(3, 2, 6.0);
  excel->set(4, 2, std::string("Ex. 9"));
  excel->switches.refused_formula_rows = {3};
  linker.process_excel_column();
  for (long row : {2L, 3L}) {
    EXPECT_EQ(excel->cell(row, 2).color, 0) << row;
    EXPECT_EQ(excel->cell(row, 2).underline, false) << row;
  }
  EXPECT_FALSE(excel->cell(4, 2).color);
  EXPECT_FALSE(excel->cell(4, 2).underline);

  linker.set_black_hyperlinks(false);
  excel->cells.clear();
  excel->set(2, 2, 5.0);
  linker.process_excel_column();
  EXPECT_FALSE(excel->cell(2, 2).color);
}

TEST_F(ColumnScanTest, AnUnreadableRowIsSkippedAndTheOthersGoOn) {
  excel->set(2, 2, 5.0);
  excel->set(3, 2, 6.0);
  excel->set(4, 2, 7.0);
  excel->switches.unreadable_rows = {3};
  std::string trace_text = traced([&] { EXPECT_EQ(linker.process_excel_column(), 2); });
  EXPECT_THAT(trace_text, HasSubstr("Error processing row 3: Value unreadable"));
}

// A folder that cannot be read used to turn every cell into "no match".
TEST_F(ColumnScanTest, UnreadableFolderFailsTheRunWithTheReason) {
  excel->set(2, 2, 5.0);
  excel->set(3, 2, std::string("Ex. 6"));
  linker.set_target_folder(folder.file("Gone"));
  EXPECT_EQ(linker.process_excel_column(), 0);
  EXPECT_EQ(linker.outcome().status.code(), Status::Code::io_error);
  EXPECT_THAT(linker.outcome().status.message(), HasSubstr("Could not read the exhibit folder: " + folder.file("Gone")));
  EXPECT_EQ(linker.outcome().unmatched(), 0);
  EXPECT_EQ(linker.outcome().count(CitationOutcome::skipped), 2);
  EXPECT_FALSE(formula(2));
}

TEST_F(ColumnScanTest, SummaryTrace) {
  excel->set(2, 2, 5.0);
  excel->set(3, 2, 6.0);
  excel->set(4, 2, std::string("Ex. 9"));
  excel->switches.refused_formula_rows = {3};
  excel->switches.refuse_hyperlinks_add = true;
  std::string trace_text = traced([&] { linker.process_excel_column(); });
  EXPECT_THAT(trace_text, HasSubstr("Will process rows 2 to 4 (skipping header row 1)"));
  EXPECT_THAT(trace_text, HasSubstr("  ✗ No match found for 'Ex. 9'"));
  EXPECT_THAT(trace_text, HasSubstr("=== PROCESSING SUMMARY ===\nTotal hyperlinks created: 1\n"
                                    "Successful links: 1\nFailed links: 1\n"
                                    "  Row 2: '5' -> Ex. 5.pdf (HYPERLINK formula)\n"
                                    "  Row 3: '6' -> Ex. 6.pdf (Error: Hyperlinks.Add refused)\n"));
}

}  // namespace
}  // namespace parvello::testing

// The column scan of a workbook: which rows are read, what each cell
// becomes, the link written without a formula when a formula cannot hold
// it, the hidden-link option, and how the scan fails. Each workbook is a
// real .xlsx opened through the Excel adapter and scanned by the run's own
// styles and scan, then read back once written (by our own reader, and by
// openpyxl for the cell looks and the links made without a formula).
#include <filesystem>

#include "excel/value_text.h"
#include "office/xlsx/xlsx_workbook.h"
#include "tests/excel/excel_fixture.h"
#include "tests/support/forwarding_env.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

// A file name whose link no longer fits a formula's text (a link escapes
// each "%" of a name in three characters): such a cell gets the sheet's own
// hyperlink instead.
const std::string kLongName = "Ex. 6 " + std::string(90, '%') + ".pdf";

class ColumnScanTest : public ExcelTest {
 protected:
  void SetUp() override {
    for (const char* name : {"Ex. 5.pdf", "Ex. 7.pdf", "Ex. 12.pdf", "Ex. 40.pdf", "Ex. 60.pdf", "Ex. 108.pdf",
                             "Ex. 112.pdf", "Ex. 200.pdf", "VORNA_000100.pdf"}) {
      folder.touch(name);
    }
    folder.touch(kLongName);
  }

  // What the cell of column B shows once the workbook is written: its
  // formula, or its value's text.
  static std::string cell_of(const std::string& workbook, long row) {
    const std::string ref = "B" + std::to_string(row);
    if (std::optional<std::string> formula = formula_of(workbook, ref)) return *formula;
    std::unique_ptr<office::XlsxWorkbook> book = office::XlsxWorkbook::open(office::system_env(), workbook);
    return excel::default_text_form(book->active_sheet().value(*office::parse_cell_ref(ref)));
  }
};

// Every row with data below the header is read, however far down.
TEST_F(ColumnScanTest, DataRowsAnywhereInTheSheetAreScanned) {
  for (long row : {5L, 40L, 60L, 108L, 112L, 200L}) {
    SCOPED_TRACE(row);
    auto document = open_column({{row, number_cell(row, std::to_string(row))}}, "Rows.xlsx");
    EXPECT_EQ(scan(*document, options()).links, 1);
    EXPECT_EQ(cell_of(written(*document), row),
              "=HYPERLINK(\"Ex. " + std::to_string(row) + ".pdf\",\"" + std::to_string(row) + "\")");
  }
}

TEST_F(ColumnScanTest, NothingToScan) {
  auto document = open_column({});
  const Scan scanned = scan(*document, options());
  EXPECT_TRUE(scanned.outcome.ok());
  EXPECT_EQ(scanned.links, 0);
  EXPECT_TRUE(scanned.outcome.citations.empty());

  // Without a column there is nothing to read, and the scan says so.
  Result<std::unique_ptr<XlsxLinkable>> unchosen =
      XlsxLinkable::open(office::system_env(), folder.file("Book.xlsx"), LinkMode::exhibit);
  ASSERT_TRUE(unchosen.ok());
  const Scan refused = scan(**unchosen, options());
  EXPECT_THAT(refused.outcome.status.message(), HasSubstr("Please select a column to process"));
}

TEST_F(ColumnScanTest, WhatEachCellBecomes) {
  struct Case {
    std::string cell;                    // the cell's XML, given its row
    std::optional<std::string> formula;  // nothing: the cell stays as it was
    std::string shown;                   // what an unlinked cell still shows
  };
  auto cases = [](long row) {
    return std::vector<Case>{
        {number_cell(row, "5"), "=HYPERLINK(\"Ex. 5.pdf\",\"5\")", ""},
        {text_cell(row + 1, "12.0"), "=HYPERLINK(\"Ex. 12.pdf\",\"12\")", ""},
        {text_cell(row + 2, " Ex. 7 "), "=HYPERLINK(\"Ex. 7.pdf\",\"Ex. 7\")", ""},
        {text_cell(row + 3, "Exhibit \"7\" (copy)"), std::nullopt, "Exhibit \"7\" (copy)"},
        {text_cell(row + 4, "Ex. 7 \"signed\""), "=HYPERLINK(\"Ex. 7.pdf\",\"Ex. 7 \"\"signed\"\"\")", ""},
        {text_cell(row + 5, "007"), "=HYPERLINK(\"Ex. 7.pdf\",\"007\")", ""},
        {text_cell(row + 6, "#N/A"), std::nullopt, "#N/A"},
        {text_cell(row + 7, "None"), std::nullopt, "None"},
        {text_cell(row + 8, "null"), std::nullopt, "null"},
        {text_cell(row + 9, "  "), std::nullopt, "  "},
        {"", std::nullopt, "None"},
        {text_cell(row + 11, "Exhibit"), std::nullopt, "Exhibit"},
        {text_cell(row + 12, "Ex. 9"), std::nullopt, "Ex. 9"},
        {bool_cell(row + 13, true), std::nullopt, "True"},
    };
  };
  const std::vector<Case> table = cases(2);
  std::map<long, std::string> cells;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i].cell.empty()) cells[2 + static_cast<long>(i)] = table[i].cell;
  }
  auto document = open_column(cells);
  const Scan scanned = scan(*document, options());
  const std::string workbook = written(*document);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const long row = 2 + static_cast<long>(i);
    EXPECT_EQ(cell_of(workbook, row), table[i].formula.value_or(table[i].shown)) << "row " << row;
  }
  // Of the cells that name no file, only "Ex. 9" cites anything: a cell
  // without a citation ('Exhibit "7" (copy)', a heading word, a bare word
  // no file bears) is no record.
  std::vector<CitationRecord> unmatched;
  for (const CitationRecord& record : scanned.outcome.citations) {
    if (record.outcome == CitationOutcome::no_file) unmatched.push_back(record);
  }
  ASSERT_EQ(unmatched.size(), 1u);
  EXPECT_EQ(unmatched[0].location, "Row 14");
  EXPECT_EQ(unmatched[0].text, "Ex. 9");
}

// Targets, screen tips and display texts of links made without a formula
// (the exhibits lie in a folder whose name no formula can hold), in Bates
// mode and with pages.
TEST_F(ColumnScanTest, BatesAndPageTargets) {
  struct Case {
    LinkMode mode;
    bool pages;
    std::string cell;
    std::string target;
    std::string tip;
  };
  const Case cases[] = {
      {LinkMode::bates, false, "VORNA_000103", "VORNA_000100.pdf#page=4", "Bates 103 - Page 4 of VORNA_000100.pdf"},
      {LinkMode::exhibit, true, "Ex. 5 at p. 12", "Ex. 5.pdf#page=12", "Link to Ex. 5.pdf page 12"},
      {LinkMode::exhibit, true, "Ex. 5 at p. 0", "Ex. 5.pdf", "Link to Ex. 5.pdf"},
      // The page is the one written with the exhibit linked, not with the first citation.
      {LinkMode::exhibit, true, "Ex. 9 at p. 3 and Exhibit 7 at p. 9", "Ex. 7.pdf#page=9", "Link to Ex. 7.pdf page 9"},
      {LinkMode::exhibit, true, "Ex. 7, p. 3 and later Ex. 7 at p. 9", "Ex. 7.pdf#page=3", "Link to Ex. 7.pdf page 3"},
      {LinkMode::exhibit, false, "Ex. 5 at p. 12", "Ex. 5.pdf", "Link to Ex. 5.pdf"},
  };
  const std::string exhibits = "Exhibits " + std::string(240, 'x');
  folder.mkdir(exhibits);
  for (const char* name : {"Ex. 5.pdf", "Ex. 7.pdf", "VORNA_000100.pdf"}) folder.touch(exhibits + "/" + name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    auto document = open_column({{2, text_cell(2, c.cell)}}, "Targets.xlsx", c.mode);
    LinkOptions link = c.pages ? page_options() : options(c.mode);
    link.exhibit_folder = folder.file(exhibits);
    EXPECT_EQ(scan(*document, link).links, 1);
    const json view = openpyxl_view(written(*document));
    const json& sheet = view["sheets"]["Sheet1"];
    EXPECT_EQ(percent_decoded(sheet["hyperlinks"].value("B2", "")), exhibits + "/" + c.target);
    EXPECT_EQ(sheet["tooltips"].value("B2", ""), c.tip);
    EXPECT_EQ(sheet["cells"].value("B2", ""), c.cell);
  }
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
  std::map<long, std::string> cells;
  long row = 2;
  for (const auto& [text, expected] : cases) {
    cells[row] = text_cell(row, text);
    ++row;
  }
  auto document = open_column(cells);
  scan(*document, options());
  const std::string workbook = written(*document);
  row = 2;
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(formula_of(workbook, "B" + std::to_string(row++)), expected) << text;
  }
}

// A link no formula can hold is made as the sheet's own hyperlink; only
// the row concerned is affected.
TEST_F(ColumnScanTest, ALinkNoFormulaCanHoldIsTheSheetsOwnHyperlink) {
  auto document = open_column({{2, number_cell(2, "5")}, {3, number_cell(3, "6")}, {4, number_cell(4, "7")}});
  EXPECT_EQ(scan(*document, options()).links, 3);
  const std::string workbook = written(*document);
  EXPECT_EQ(formula_of(workbook, "B2"), "=HYPERLINK(\"Ex. 5.pdf\",\"5\")");
  EXPECT_FALSE(formula_of(workbook, "B3"));
  EXPECT_EQ(formula_of(workbook, "B4"), "=HYPERLINK(\"Ex. 7.pdf\",\"7\")");
  const json sheet = openpyxl_view(workbook)["sheets"]["Sheet1"];
  EXPECT_EQ(percent_decoded(sheet["hyperlinks"].value("B3", "")), kLongName);
  EXPECT_EQ(sheet["cells"]["B3"], "6") << "the cell shows its own text";
}

// A link the sheet cannot hold either (an address past Excel's 2,079
// characters: the exhibits lie deep below the workbook) is skipped with the
// reason, and the cell keeps its text.
TEST_F(ColumnScanTest, ALinkTheSheetCannotHoldIsSkippedWithTheReason) {
  std::string deep = "Deep";
  for (int level = 0; level < 9; ++level) deep += "/" + std::string(240, 'd');
  folder.mkdir(deep);
  folder.touch(deep + "/Ex. 8.pdf");
  auto document = open_column({{2, text_cell(2, "Ex. 8")}});
  LinkOptions link = options();
  link.exhibit_folder = folder.file(deep);
  const Scan scanned = scan(*document, link);
  EXPECT_EQ(scanned.links, 0);
  EXPECT_TRUE(scanned.outcome.ok());
  ASSERT_EQ(scanned.outcome.citations.size(), 1u);
  const CitationRecord& refused = scanned.outcome.citations[0];
  EXPECT_EQ(refused.outcome, CitationOutcome::skipped);
  EXPECT_EQ(refused.reason, "The hyperlink address is too long");
  const json sheet = openpyxl_view(written(*document))["sheets"]["Sheet1"];
  EXPECT_EQ(sheet["cells"]["B2"], "Ex. 8");
  EXPECT_FALSE(sheet["hyperlinks"].contains("B2"));
}

TEST_F(ColumnScanTest, AnExistingLinkIsReplaced) {
  std::vector<std::pair<std::string, std::string>> parts = one_sheet_package(
      "<sheetData><row r=\"2\">" + text_cell(2, "Ex. 5") + "</row></sheetData>"
      "<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId9\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/></hyperlinks>",
      "", true);
  parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/hyperlink\" Target=\"http://old\" TargetMode=\"External\"/></Relationships>");
  write_package(folder.file("Old.xlsx"), parts);
  ASSERT_EQ(openpyxl_view(folder.file("Old.xlsx"))["sheets"]["Sheet1"]["hyperlinks"]["B2"], "http://old");
  auto document = open_workbook(folder.file("Old.xlsx"));
  EXPECT_EQ(scan(*document, options()).links, 1);
  const std::string workbook = written(*document);
  EXPECT_EQ(formula_of(workbook, "B2"), "=HYPERLINK(\"Ex. 5.pdf\",\"Ex. 5\")");
  EXPECT_TRUE(openpyxl_view(workbook)["sheets"]["Sheet1"]["hyperlinks"].empty());
}

TEST_F(ColumnScanTest, HiddenLinksAreBlackAndNotUnderlinedWhicheverWayTheyWereMade) {
  for (bool hidden : {true, false}) {
    SCOPED_TRACE(hidden);
    auto document = open_column({{2, number_cell(2, "5")}, {3, number_cell(3, "6")}, {4, text_cell(4, "Ex. 9")}},
                                hidden ? "Hidden.xlsx" : "Shown.xlsx");
    LinkOptions link = options();
    link.hidden_links = hidden;
    EXPECT_EQ(scan(*document, link).links, 2);
    const json fonts = openpyxl_view(written(*document))["sheets"]["Sheet1"]["fonts"];
    for (const char* cell : {"B2", "B3"}) {
      if (hidden) {
        EXPECT_EQ(fonts[cell]["color"], "FF000000") << cell;
        EXPECT_EQ(fonts[cell]["underline"], nullptr) << cell;
      } else {
        EXPECT_NE(fonts[cell]["color"], "FF000000") << cell;
        EXPECT_EQ(fonts[cell]["style"], "Hyperlink") << cell;
      }
    }
    EXPECT_EQ(fonts["B4"]["color"], nullptr) << "an unlinked cell keeps its look";
    EXPECT_EQ(fonts["B4"]["underline"], nullptr);
  }
}

// A formula whose result the file does not hold cannot be read: it is
// recorded as skipped, with the reason, and the rows after it go on.
TEST_F(ColumnScanTest, AnUnreadableRowIsSkippedAndTheOthersGoOn) {
  auto document = open_column(
      {{2, number_cell(2, "5")}, {3, uncalculated_cell(3, "\"Ex. \"&6")}, {4, number_cell(4, "7")}});
  const Scan scanned = scan(*document, options());
  EXPECT_EQ(scanned.links, 2);
  ASSERT_EQ(scanned.outcome.citations.size(), 3u);
  EXPECT_EQ(scanned.outcome.citations[1].location, "Row 3");
  EXPECT_EQ(scanned.outcome.citations[1].outcome, CitationOutcome::skipped);
  EXPECT_EQ(scanned.outcome.citations[1].reason, kFormulaNotCalculated);
}

// A folder that cannot be read used to turn every cell into "no match".
TEST_F(ColumnScanTest, UnreadableFolderFailsTheScanWithTheReason) {
  class UnreadableFolders : public ForwardingEnv {
   public:
    Result<FolderListing> list_folder(const std::string& folder) override {
      return Status::io_error(folder + ": Permission denied");
    }
  } unreadable;
  auto document = open_column({{2, number_cell(2, "5")}, {3, text_cell(3, "Ex. 6")}});
  const Scan scanned = scan(*document, options(), unreadable);
  EXPECT_EQ(scanned.outcome.status.code(), Status::Code::io_error);
  EXPECT_THAT(scanned.outcome.status.message(), HasSubstr("Could not read the exhibit folder: " + folder.str()));
  EXPECT_EQ(scanned.outcome.unmatched(), 0);
  EXPECT_EQ(scanned.outcome.links(), 0);
}

}  // namespace
}  // namespace parvello::testing

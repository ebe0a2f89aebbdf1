// The Excel adapter: the working copy in a private folder and its name, the
// chosen workbook only ever read, the workbooks it refuses, the columns it
// offers, and where and under which names the linked workbook may be
// written.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "office/xlsx/xlsx_cells.h"
#include "tests/excel/excel_fixture.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

using XlsxLinkableTest = ExcelTest;

// Counts the direct entries as the distance from the first to the end iterator, without going into
// subfolders, so a folder counts as one entry. A folder that cannot be opened throws, which fails
// the test instead of passing for an empty one.
std::size_t entries_in(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

// The working copy lies in a private temporary folder and keeps the chosen
// file's modification time; nothing new appears beside the input, which is
// never changed, and the copy goes with the workbook.
TEST_F(XlsxLinkableTest, ChoiceOpensACopyAndLeavesTheOriginalAlone) {
  write_package(folder.file("Book.xlsx"), one_sheet_package(column_sheet({}), "", true));
  const std::string original = read_file(folder.file("Book.xlsx"));
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // Set after the file is written, since writing it would move the time forward again. Two days
  // back cannot be mistaken for the moment of copying, so a copy that merely got the current time
  // would fail below.
  fs::last_write_time(folder.file("Book.xlsx"), old_time);

  std::unique_ptr<XlsxLinkable> document;
  const std::string trace_text = traced([&] { document = open_workbook(folder.file("Book.xlsx")); });
  ASSERT_TRUE(document);
  // Held as a string of its own, because the path is still needed once the document has been
  // destroyed.
  const std::string copy = document->working_copy_path();
  EXPECT_EQ(fs::path(copy).filename(), "Book_with_exhibit_links.xlsx");
  // A match at position 0 means the folder name begins with this prefix; what follows it is left
  // open.
  EXPECT_EQ(fs::path(copy).parent_path().filename().string().rfind("parvello-excel-copy-", 0), 0u) << copy;
  struct stat info {};
  ASSERT_EQ(::stat(fs::path(copy).parent_path().c_str(), &info), 0);
  // The mask drops the file type bits that stat puts in the same field; 0700 gives the owner alone
  // read, write and search rights.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(entries_in(folder.str()), 1u);
  EXPECT_EQ(document->chosen_path(), folder.file("Book.xlsx"));
  EXPECT_EQ(document->kind(), LinkerKind::excel);
  EXPECT_EQ(fs::last_write_time(copy), old_time);
  EXPECT_EQ(fs::last_write_time(folder.file("Book.xlsx")), old_time);
  EXPECT_THAT(trace_text, HasSubstr("Original file remains untouched at: " + folder.file("Book.xlsx")));
  EXPECT_THAT(trace_text, HasSubstr("Working on copy at: " + copy));

  // Destroying the workbook is what removes the copy. The parent folder is checked, not just the
  // file, so an emptied folder left behind would fail too.
  document.reset();
  EXPECT_FALSE(fs::exists(fs::path(copy).parent_path()));
  EXPECT_EQ(read_file(folder.file("Book.xlsx")), original);
}

// The suffix follows from the link mode and goes before the last extension only: Old.Report.xls is
// split at its second dot. A name without an extension, such as Data, gets it at the end.
TEST_F(XlsxLinkableTest, WorkingCopyNames) {
  struct Case {
    std::string chosen;
    LinkMode mode;
    std::string copy;
  };
  const Case cases[] = {
      {"Book.xlsx", LinkMode::exhibit, "Book_with_exhibit_links.xlsx"},
      {"Book.xlsx", LinkMode::bates, "Book_with_bates_links.xlsx"},
      {"Data", LinkMode::exhibit, "Data_with_exhibit_links"},
      // An Open XML package named .xls is read as it is.
      {"Old.Report.xls", LinkMode::exhibit, "Old.Report_with_exhibit_links.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    write_package(folder.file(c.chosen), one_sheet_package(column_sheet({}), "", true));
    auto document = open_workbook(folder.file(c.chosen), c.mode);
    ASSERT_TRUE(document);
    EXPECT_EQ(fs::path(document->working_copy_path()).filename(), c.copy);
  }
}

TEST_F(XlsxLinkableTest, AWorkbookThatCannotBeOpenedSaysWhyAndLeavesNoCopy) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is opened below.
  std::ofstream(folder.file("Bad.xlsx")) << "not a workbook";
  struct Case {
    std::string chosen;
    std::string message;
  };
  const Case cases[] = {
      {folder.file("Bad.xlsx"), "Could not open Excel file: The file is not a valid Office Open XML package"},
      {folder.file("Gone.xlsx"), "Could not open Excel file: File does not exist: " + folder.file("Gone.xlsx")},
  };
  for (const Case& c : cases) {
    Result<std::unique_ptr<XlsxLinkable>> document =
        XlsxLinkable::open(office::system_env(), c.chosen, LinkMode::exhibit);
    ASSERT_FALSE(document.ok());
    EXPECT_THAT(document.status().message(), HasSubstr(c.message));
    // The message must speak of the file the user chose; the working copy's name, which holds this
    // suffix, must not show up in it.
    EXPECT_THAT(document.status().message(), ::testing::Not(HasSubstr("_with_exhibit_links")));
  }
  EXPECT_EQ(entries_in(folder.str()), 1u);
  EXPECT_EQ(read_file(folder.file("Bad.xlsx")), "not a workbook");
}

TEST(ExcelColumnLetters, BijectiveBase26) {
  // There is no zero digit, so Z is followed by AA: 27 is 1*26 + 1. ZZ is 26*26 + 26 = 702, and
  // XFD is 24*676 + 6*26 + 4 = 16384, the last column of Excel's grid.
  const std::pair<std::uint32_t, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},    {52, "AZ"},
                                                         {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"},
                                                         {0, ""}};
  for (auto [number, letters] : cases) EXPECT_EQ(office::column_letters(number), letters) << number;
}

// The column is chosen by its number: any column of the grid, and none
// outside it.
TEST_F(XlsxLinkableTest, ChoosingAColumn) {
  write_package(folder.file("Book.xlsx"), one_sheet_package(column_sheet({}), "", true));
  auto document = open_workbook(folder.file("Book.xlsx"));
  ASSERT_TRUE(document->choose_column(28).ok());
  EXPECT_EQ(document->column(), 28);
  EXPECT_EQ(office::column_letters(static_cast<std::uint32_t>(*document->column())), "AB");
  // 0 and 16385 lie one step outside either end of the range 1 to 16384.
  EXPECT_EQ(document->choose_column(0).code(), Status::Code::invalid_argument);
  EXPECT_EQ(document->choose_column(16385).code(), Status::Code::invalid_argument);
  EXPECT_EQ(document->column(), 28) << "a refused choice changes nothing";
}

TEST_F(XlsxLinkableTest, ColumnListingShowsHeadersInTheirDefaultTextForm) {
  auto header_row = [](const std::vector<std::string>& cells) {
    std::string row = "<row r=\"1\">";
    for (const std::string& cell : cells) row += cell;
    return row + "</row>";
  };
  struct Case {
    std::string header;  // row 1
    std::vector<std::string> displays;
  };
  // In the first case B1 is left out of the row, yet its column is still listed, as (Empty). In
  // the second the whole number 2024 gains a decimal and the boolean cell, stored as 1, shows as
  // True.
  const Case cases[] = {
      {header_row({"<c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c>",
                   "<c r=\"C1\" t=\"inlineStr\"><is><t>Notes</t></is></c>"}),
       {"Column A: Exhibit", "Column B: (Empty)", "Column C: Notes"}},
      {header_row({"<c r=\"A1\"><v>2024</v></c>", "<c r=\"B1\"><v>0.5</v></c>", "<c r=\"C1\" t=\"b\"><v>1</v></c>"}),
       {"Column A: 2024.0", "Column B: 0.5", "Column C: True"}},
  };
  for (const Case& c : cases) {
    // Data under the header makes the used range as wide as the header.
    write_package(folder.file("Columns.xlsx"),
                  one_sheet_package("<sheetData>" + c.header +
                                        "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                                        "</sheetData>",
                                    "", true));
    auto document = open_workbook(folder.file("Columns.xlsx"));
    std::vector<std::string> displays;
    for (const ColumnInfo& column : document->columns()) displays.push_back(column.display);
    EXPECT_EQ(displays, c.displays);
  }
  // An empty sheet: its used range is A1.
  write_package(folder.file("Empty.xlsx"), one_sheet_package("<sheetData/>", "", true));
  auto empty = open_workbook(folder.file("Empty.xlsx"));
  auto columns = empty->columns();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].index, 1);
  EXPECT_EQ(columns[0].letter, "A");
  EXPECT_EQ(columns[0].header, "(Empty)");
}

TEST_F(XlsxLinkableTest, ColumnListingOfAUsedRangeBelowRowOneReadsTheHeaderRow) {
  write_package(folder.file("Low.xlsx"),
                one_sheet_package("<sheetData><row r=\"3\">" + text_cell(3, "Ex. 5") + "</row></sheetData>", "", true));
  // The only row is row 3, but headers are taken from row 1, which has no cells here. Both columns
  // therefore read (Empty), and "Ex. 5" is not mistaken for a header.
  auto document = open_workbook(folder.file("Low.xlsx"));
  std::vector<std::string> displays;
  for (const ColumnInfo& column : document->columns()) displays.push_back(column.display);
  EXPECT_EQ(displays, (std::vector<std::string>{"Column A: (Empty)", "Column B: (Empty)"}));
}

// The linked workbook is written without macros, as .xlsx only, and never
// into the working copy's folder, which goes at clean-up.
TEST_F(XlsxLinkableTest, WhereAndUnderWhichNameTheWorkbookMayBeWritten) {
  write_package(folder.file("Book.xlsx"), one_sheet_package(column_sheet({}), "", true));
  auto document = open_workbook(folder.file("Book.xlsx"));
  // Replace::yes rules out the existing file as the reason, so the refusal has to come from the
  // folder.
  const Status in_copy_folder = document->save_as(document->working_copy_path(), Replace::yes);
  EXPECT_EQ(in_copy_folder.code(), Status::Code::refused);
  EXPECT_THAT(in_copy_folder.message(), HasSubstr("removed at clean-up"));
  for (const char* name : {"Out.xls", "Out.xlsm", "Out"}) {
    const Status refused = document->save_as(out.file(name), Replace::no);
    EXPECT_EQ(refused.code(), Status::Code::refused) << name;
    EXPECT_THAT(refused.message(), HasSubstr("The linked workbook must be named .xlsx")) << name;
  }
  // Checked before the first save that succeeds: a refused name must leave nothing behind, not
  // even a partial file.
  EXPECT_EQ(entries_in(out.str()), 0u);
  // The extension is compared without regard to case. The next two calls depend on this one having
  // written the file.
  EXPECT_TRUE(document->save_as(out.file("Out.XLSX"), Replace::no).ok());
  EXPECT_FALSE(document->save_as(out.file("Out.XLSX"), Replace::no).ok()) << "a file that is there stays";
  EXPECT_TRUE(document->save_as(out.file("Out.XLSX"), Replace::yes).ok());
}

}  // namespace
}  // namespace parvello::testing

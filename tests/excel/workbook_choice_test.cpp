// Start-up, workbook choice, working copy, column listing, mode and clean-up
// of the Excel linker, against the Excel double.
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/excel/linker_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(ExcelLinkerTest, ConstructionTouchesNeitherExcelNorFiles) {
  EXPECT_EQ(excel->created, 0);
  // The fixture's folder starts empty, so a count of zero means the linker has put nothing there.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.str()), fs::directory_iterator()), 0);
  EXPECT_EQ(linker.mode(), "exhibit");
  EXPECT_FALSE(linker.use_black_hyperlinks());
  EXPECT_FALSE(linker.worksheet());
}

TEST_F(ExcelLinkerTest, StartUpHidesExcel) {
  excel->switches.fail_window_state = true;  // ignored
  // Start-up succeeds although the window state is refused; the four properties below are the ones
  // that must have been set.
  std::string trace_text = traced([&] { EXPECT_TRUE(linker.initialize_excel()); });
  for (const char* property : {"Visible", "DisplayAlerts", "ScreenUpdating", "EnableEvents"}) {
    EXPECT_FALSE(excel->properties.at(property)) << property;
  }
  EXPECT_THAT(trace_text, HasSubstr("Initializing Excel COM application...\nCreated new Excel instance\n"));
  EXPECT_THAT(trace_text, HasSubstr("Excel initialized successfully (hidden). Current workbooks: 0"));

  excel->switches.fail_window_state = false;
  // Up to here the double had no running Excel to offer, which is why the first start-up created
  // one. With one on offer, the linker connects to it instead.
  excel->switches.no_running_instance = false;
  trace_text = traced([&] { linker.initialize_excel(); });
  EXPECT_THAT(trace_text, HasSubstr("Connected to existing Excel instance"));
  // The setting refused in the first start-up goes through now, so its value can be checked.
  EXPECT_EQ(excel->window_state, -4140);
}

TEST_F(ExcelLinkerTest, StartUpFailuresCarryTheStartUpMessage) {
  struct Case {
    bool fail_create;
    bool fail_visible;
    std::string message;
  };
  // One case fails while Excel is created, the other after that, when it is being hidden. Both
  // must carry the same opening words followed by Excel's own reason. Each round writes both
  // switches, so the first failure does not leak into the second.
  for (const Case& c : {Case{true, false, "Could not initialize Microsoft Excel: Server execution failed"},
                        Case{false, true, "Could not initialize Microsoft Excel: Visible refused"}}) {
    excel->switches.fail_create = c.fail_create;
    excel->switches.fail_visible = c.fail_visible;
    try {
      // Choosing a file starts Excel by itself, so a start-up failure comes out of this call.
      linker.select_excel_file();
      // Reached only when nothing was thrown; without it the test would pass in silence.
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_TRUE(prompts.questions.empty()) << "the chooser opens only after start-up";
  }
}

TEST_F(ExcelLinkerTest, CancelledChoiceLeavesExcelStartedAndNothingElse) {
  // No answer is scripted, which the linker sees as a cancelled chooser.
  auto chosen = linker.select_excel_file();
  EXPECT_FALSE(chosen);
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].title, "Select Excel File");
  ASSERT_EQ(prompts.questions[0].filters.size(), 2u);
  EXPECT_EQ(prompts.questions[0].filters[0].patterns, "*.xlsx *.xls *.xlsm");
  EXPECT_EQ(prompts.questions[0].filters[1].patterns, "*.*");
  // Excel was started before the chooser opened and stays up after the cancel, so it still needs a
  // clean-up.
  EXPECT_TRUE(linker.excel_app());
  EXPECT_FALSE(linker.original_excel_path());
  EXPECT_FALSE(linker.workbook());
}

TEST_F(ExcelLinkerTest, WorkingCopyNames) {
  struct Case {
    std::string chosen;
    // Files already lying beside the chosen workbook, which can take the name the copy would get.
    std::vector<std::string> present;
    std::string mode;
    std::string copy;
  };
  // The plain name is used when free, otherwise the first free number from 1 on. The mode is part
  // of the name, so an exhibit file does not push a bates copy to _1. Just the last extension is
  // split off, as Old.Report.xls shows, and a name without one gets none.
  const Case cases[] = {
      {"Book.xlsx", {}, "exhibit", "Book_with_exhibit_links.xlsx"},
      {"Book.xlsx", {"Book_with_exhibit_links.xlsx"}, "exhibit", "Book_with_exhibit_links_1.xlsx"},
      {"Book.xlsx", {"Book_with_exhibit_links.xlsx", "Book_with_exhibit_links_1.xlsx"}, "exhibit",
       "Book_with_exhibit_links_2.xlsx"},
      {"Book.xlsx", {"Book_with_exhibit_links.xlsx"}, "bates", "Book_with_bates_links.xlsx"},
      {"Data", {}, "exhibit", "Data_with_exhibit_links"},
      {"Old.Report.xls", {}, "exhibit", "Old.Report_with_exhibit_links.xls"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so files of one case cannot take names in the next.
    TempFolder place;
    for (const std::string& name : c.present) place.touch(name);
    linker.set_mode(c.mode);
    // The chosen file itself is not created here: the name is worked out from the path and from
    // what else lies in the folder.
    EXPECT_EQ(linker.working_copy_name_for(place.file(c.chosen)), place.file(c.copy)) << c.chosen;
  }
}

TEST_F(ExcelLinkerTest, ChoiceOpensACopyAndLeavesTheOriginalAlone) {
  { std::ofstream(folder.file("Book.xlsx")) << "original bytes"; }
  // Two days back, so a copy that kept the original's time can be told from one stamped when it
  // was made.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(folder.file("Book.xlsx"), old_time);

  std::string trace_text = traced([&] { choose(); });
  // The copy lies in a private temporary folder, nothing new beside the input.
  ASSERT_TRUE(linker.working_copy_path());
  const std::string copy = *linker.working_copy_path();
  EXPECT_EQ(fs::path(copy).filename(), "Book_with_exhibit_links.xlsx");
  // Searching from position 0 tests for a prefix; what follows it differs from run to run.
  EXPECT_EQ(fs::path(copy).parent_path().filename().string().rfind("parvello-excel-copy-", 0), 0u) << copy;
  // The one entry is the original itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.str()), fs::directory_iterator{}), 1);
  EXPECT_EQ(linker.original_excel_path(), folder.file("Book.xlsx"));
  EXPECT_EQ(linker.excel_file_path(), copy);
  EXPECT_EQ(linker.working_copy_path(), copy);
  // Excel is given the copy's path alone, so the original is not opened at all.
  EXPECT_EQ(excel->opened, std::vector<std::string>{copy});
  EXPECT_EQ(fs::last_write_time(copy), old_time);
  EXPECT_EQ(fs::last_write_time(folder.file("Book.xlsx")), old_time);
  EXPECT_THAT(trace_text, HasSubstr("Original file remains untouched at: " + folder.file("Book.xlsx")));
  EXPECT_THAT(trace_text, HasSubstr("Working on copy at: " + copy));
}

TEST_F(ExcelLinkerTest, SecondChoiceClosesTheFirstAndRemovesItsCopy) {
  choose("One.xlsx");
  // Taken as a string of its own, since the second choice gives the linker a new working copy
  // path.
  const std::string first_copy = *linker.working_copy_path();
  choose("Two.xlsx");
  // The double records closed workbooks by name, and the name is that of the copy, not of
  // One.xlsx.
  EXPECT_EQ(excel->closed, std::vector<std::string>{"One_with_exhibit_links.xlsx"});
  EXPECT_FALSE(fs::exists(first_copy));
  EXPECT_EQ(fs::path(*linker.working_copy_path()).filename(), "Two_with_exhibit_links.xlsx");
  linker.cleanup();
  // The path stays stored after the clean-up, though the folder it points into is gone.
  EXPECT_FALSE(fs::exists(fs::path(*linker.working_copy_path()).parent_path()));
}

TEST_F(ExcelLinkerTest, AWorkbookThatCannotBeOpenedFailsWithItsMessageAndLeavesNoCopy) {
  excel->switches.fail_open = true;
  // The file does exist, so the failure comes from Excel opening it and not from a missing input.
  folder.touch("Bad.xlsx");
  prompts.open_file_answers.push_back(folder.file("Bad.xlsx"));
  try {
    linker.select_excel_file();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    // The linker's own opening words, then the reason Excel gave.
    EXPECT_STREQ(e.what(), "Could not open Excel file: The file is damaged");
  }
  EXPECT_FALSE(fs::exists(folder.file("Bad_with_exhibit_links.xlsx")));
  EXPECT_TRUE(fs::exists(folder.file("Bad.xlsx")));
}

// A run's settings arrive as one value; the column is chosen apart.
TEST_F(ExcelLinkerTest, OneValueSetsTheWholeRun) {
  // The one file the Bates map can hold: its name is the prefix followed by a number.
  folder.touch("VORNA_000010.pdf");
  choose();
  LinkSettings bates;
  bates.mode = LinkMode::bates;
  // The trailing blank is deliberate and must be trimmed, as the stored prefix below shows; with
  // it, the file name would not match.
  bates.bates_prefix = "VORNA_ ";
  bates.exhibit_folder = folder.str();
  bates.hidden_links = true;
  EXPECT_TRUE(linker.configure(bates).ok());
  EXPECT_EQ(linker.mode(), "bates");
  EXPECT_EQ(linker.bates_prefix(), "VORNA_");
  EXPECT_EQ(linker.bates_pdf_map().size(), 1u);
  EXPECT_TRUE(linker.use_black_hyperlinks());
  // 28 is 1 × 26 + 2, hence A followed by B.
  linker.select_column(28);
  EXPECT_EQ(linker.selected_column_letter(), "AB");

  LinkSettings gone = bates;
  // A folder that does not exist, with all other settings as in the run that worked.
  gone.exhibit_folder = folder.file("Gone");
  EXPECT_EQ(linker.configure(gone).code(), Status::Code::io_error);
  // In the first folder this number would be an ordinary miss, as just 000010 lies there. After
  // the failed configure the lookup must report an error instead, or a broken folder would look
  // like a citation without a file.
  EXPECT_FALSE(linker.match_citation("VORNA_000011").ok()) << "no lookup passes for a miss";
}

// The digits run from 1 to 26 with no zero, so Z is followed by AA. 703 is 1 × 676 + 1 × 26 + 1,
// which gives AAA, and 16384 is 24 × 676 + 6 × 26 + 4, which gives XFD, Excel's last column.
// Numbers below 1 have no letters.
TEST(ExcelColumnLetters, BijectiveBase26) {
  const std::pair<long, const char*> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},  {52, "AZ"},
                                                {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"},
                                                {0, ""},    {-3, ""}};
  for (auto [number, letters] : cases) EXPECT_EQ(ExcelAutoLinker::get_column_letter(number), letters) << number;
}

TEST_F(ExcelLinkerTest, ColumnListingShowsHeadersInTheirDefaultTextForm) {
  struct Case {
    std::vector<excel::CellValue> header;  // row 1 from column A; monostate = empty
    std::vector<std::string> displays;
  };
  // The empty braces in the first case are an empty cell, listed as (Empty) and not skipped, so
  // later columns keep their letters. In the second, a number keeps the ".0" of its default text
  // form.
  const Case cases[] = {
      {{std::string("Exhibit"), {}, std::string("Notes")},
       {"Column A: Exhibit", "Column B: (Empty)", "Column C: Notes"}},
      {{2024.0, 0.5, true}, {"Column A: 2024.0", "Column B: 0.5", "Column C: True"}},
  };
  choose();
  for (const Case& c : cases) {
    // The double's sheet is changed under the open workbook; the listing reads it afresh on each
    // call, so no new choice is needed.
    excel->cells.clear();
    // Positions in the list count from 0, Excel's columns from 1.
    for (std::size_t i = 0; i < c.header.size(); ++i) excel->set(1, static_cast<long>(i) + 1, c.header[i]);
    // Data under the header makes the used range as wide as the header.
    excel->set(2, static_cast<long>(c.header.size()), std::string("x"));
    std::vector<std::string> displays;
    for (const ColumnInfo& column : linker.get_available_columns()) displays.push_back(column.display);
    EXPECT_EQ(displays, c.displays);
  }
  excel->cells.clear();  // an empty sheet: its used range is A1
  auto columns = linker.get_available_columns();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].index, 1);
  EXPECT_EQ(columns[0].letter, "A");
  EXPECT_EQ(columns[0].header, "(Empty)");
}

TEST_F(ExcelLinkerTest, ColumnListingOfAUsedRangeBelowRowOneReadsTheHeaderRow) {
  choose();
  // Column A lies outside the used range but is listed too, since columns count from A up to the
  // last one used. Headers come from row 1 of the sheet, not from the first used row, so "Ex. 5"
  // is not taken for a header.
  excel->set(3, 2, std::string("Ex. 5"));  // used range B3:B3
  std::vector<std::string> displays;
  for (const ColumnInfo& column : linker.get_available_columns()) displays.push_back(column.display);
  EXPECT_EQ(displays, (std::vector<std::string>{"Column A: (Empty)", "Column B: (Empty)"}));
}

TEST_F(ExcelLinkerTest, ColumnListingLeavesOutUnreadableColumnsAndNeverFails) {
  EXPECT_TRUE(linker.get_available_columns().empty());  // no worksheet
  choose();
  excel->set(1, 1, std::string("Exhibit"));
  // Row 1 holds the headers, so column A cannot be read. It is dropped with a trace, which leaves
  // the list empty without an error.
  excel->switches.unreadable_rows = {1};
  std::string trace_text = traced([&] { EXPECT_TRUE(linker.get_available_columns().empty()); });
  EXPECT_THAT(trace_text, HasSubstr("Error reading column 1: Value unreadable"));
}

TEST_F(ExcelLinkerTest, SetModeTrimsThePrefixAndBuildsTheMapOnlyWithAFolder) {
  folder.touch("VORNA_000100.pdf");
  linker.set_mode("bates", "  VORNA_ ");
  EXPECT_EQ(linker.bates_prefix(), "VORNA_");
  // The prefix is kept, but without a folder there are no files to map yet.
  EXPECT_TRUE(linker.bates_pdf_map().empty());
  linker.set_target_folder(folder.str());
  // The mode is set again now that there is a folder, so the map can be built.
  linker.set_mode("bates", "VORNA_");
  // The key is the number without its leading zeros: VORNA_000100 is found under 100.
  ASSERT_EQ(linker.bates_pdf_map().count(100), 1u);
  linker.set_mode("exhibit");
  EXPECT_EQ(linker.mode(), "exhibit");
  EXPECT_EQ(linker.bates_pdf_map().count(100), 1u) << "leaving Bates mode keeps the map";
}

TEST_F(ExcelLinkerTest, BlackHyperlinksFlagIsTraced) {
  EXPECT_THAT(traced([&] { linker.set_black_hyperlinks(true); }), HasSubstr("Black hyperlinks mode: enabled"));
  EXPECT_TRUE(linker.use_black_hyperlinks());
  EXPECT_THAT(traced([&] { linker.set_black_hyperlinks(false); }), HasSubstr("Black hyperlinks mode: disabled"));
}

TEST_F(ExcelLinkerTest, CleanupWithNothingOpenOnlyTraces) {
  std::string trace_text = traced([&] { linker.cleanup(); });
  EXPECT_THAT(trace_text, HasSubstr("Starting Excel cleanup..."));
  EXPECT_THAT(trace_text, HasSubstr("Excel cleanup completed"));
  // Excel was never started here, so there is nothing to quit.
  EXPECT_EQ(excel->quits, 0);
}

TEST_F(ExcelLinkerTest, CleanupClosesEverythingQuitsAndDeletesTheWorkingCopy) {
  choose("One.xlsx");
  // A workbook the user had open in the same Excel is closed too.
  folder.touch("Users.xlsx");
  // Opened through the Excel object directly, so the linker does not know this workbook as its
  // own.
  linker.excel_app()->workbooks().open(folder.file("Users.xlsx"));
  std::string trace_text = traced([&] { linker.cleanup(); });
  // The linker's own workbook is closed first by name; whatever Excel still has open is then
  // closed by force.
  EXPECT_THAT(trace_text, HasSubstr("Closing workbook: One_with_exhibit_links.xlsx"));
  EXPECT_THAT(trace_text, HasSubstr("Force closing: Users.xlsx"));
  EXPECT_THAT(trace_text, HasSubstr("✓ Working copy file deleted successfully"));
  EXPECT_EQ(excel->quits, 1);
  // Start-up had switched both off; clean-up switches them on again.
  EXPECT_TRUE(excel->properties.at("ScreenUpdating"));
  EXPECT_TRUE(excel->properties.at("EnableEvents"));
  EXPECT_FALSE(fs::exists(folder.file("One_with_exhibit_links.xlsx")));
  EXPECT_TRUE(fs::exists(folder.file("One.xlsx")));
  // The workbook and Excel handles are dropped, while the sheet and the file path below stay set.
  // A set sheet is therefore no sign that a workbook is open.
  EXPECT_FALSE(linker.workbook());
  EXPECT_FALSE(linker.excel_app());
  EXPECT_TRUE(linker.worksheet()) << "clean-up leaves the stored sheet, which no longer works";
  EXPECT_TRUE(linker.excel_file_path());
}

}  // namespace
}  // namespace parvello::testing

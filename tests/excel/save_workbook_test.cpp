// The save of the Excel linker against the Excel double: the choosers and
// what they propose, the temporary files, the page setup, and each way the
// save can fail.
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/excel/linker_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

// Reads in binary so the bytes compare exactly. A file that is missing gives an empty string
// rather than an error, so a comparison with the expected text then fails by itself.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveTest : public ExcelLinkerTest {
 protected:
  // Kept apart from the fixture's `folder`, where the chosen workbook lies, so a test can tell a
  // chooser that starts beside the input from one that starts beside the output.
  TempFolder out;
  // Both choosers answered with paths in `out`.
  void answer(const std::string& workbook_name, const std::string& pdf_name) {
    // The order of the two answers matters: the linker asks for the workbook first and for the PDF
    // second.
    prompts.save_file_answers.push_back(out.file(workbook_name));
    prompts.save_file_answers.push_back(out.file(pdf_name));
  }
};

TEST_F(SaveTest, ChoosersProposeNamesBesideTheChosenWorkbook) {
  struct Case {
    std::string chosen;
    std::string mode;
    std::string workbook_name;
  };
  // The output is an Open XML workbook without macros whatever the input
  // was, so it is proposed as .xlsx.
  const Case cases[] = {
      {"Book.xlsx", "exhibit", "Book_with_exhibit_links.xlsx"},
      {"Book.xlsx", "bates", "Book_with_bates_links.xlsx"},
      {"Book.xlsm", "exhibit", "Book_with_exhibit_links.xlsx"},
      {"Book.xls", "exhibit", "Book_with_exhibit_links.xlsx"},
  };
  for (const Case& c : cases) {
    // The same linker serves every case, so each round after the first also replaces an open
    // workbook.
    choose(c.chosen);
    // Choosing the workbook has put a question of its own on record. Without it, index 0 is the
    // workbook chooser and index 1 the PDF chooser.
    prompts.questions.clear();
    // Set after the choice on purpose: in the second case the workbook was opened under exhibit
    // mode, left from the first round, and the proposed name must still follow the mode at the
    // time of the save.
    linker.set_mode(c.mode);
    answer("Saved.xlsx", "Saved.pdf");
    linker.save_excel_with_links();
    ASSERT_EQ(prompts.questions.size(), 2u);
    const auto& workbook_question = prompts.questions[0];
    EXPECT_EQ(workbook_question.title, "Save Excel File with Links");
    EXPECT_EQ(workbook_question.initial_dir, folder.str());
    EXPECT_EQ(workbook_question.initial_file, c.workbook_name);
    EXPECT_EQ(workbook_question.default_extension, ".xlsx");
    EXPECT_EQ(workbook_question.filters[0].patterns, "*.xlsx *.xls *.xlsm");
    const auto& pdf_question = prompts.questions[1];
    EXPECT_EQ(pdf_question.title, "Save PDF Export");
    EXPECT_EQ(pdf_question.initial_dir, out.str()) << "the PDF goes beside the chosen workbook path";
    EXPECT_EQ(pdf_question.initial_file, "Saved.pdf") << "the PDF is named after the chosen workbook";
    EXPECT_EQ(pdf_question.default_extension, ".pdf");
    EXPECT_EQ(pdf_question.filters[0].patterns, "*.pdf");
    // The same save format is expected for the .xls and .xlsm inputs as for .xlsx, in keeping with
    // the one proposed extension.
    EXPECT_EQ(excel->saved_formats.back(), 51);
  }
}

TEST_F(SaveTest, CancellingEitherChooserWritesNothing) {
  choose();
  // With no answer scripted, the workbook chooser counts as cancelled.
  EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(false, false));
  // Now the workbook chooser is answered and the PDF chooser is the one cancelled. The workbook
  // must not be written either, so both questions have to be settled before the first write.
  prompts.save_file_answers.push_back(out.file("Book.xlsx"));
  std::string trace_text = traced([&] { EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(false, false)); });
  EXPECT_THAT(trace_text, HasSubstr("User cancelled PDF save"));
  EXPECT_TRUE(excel->saved_as.empty());
  EXPECT_TRUE(excel->exported.empty());
  EXPECT_TRUE(fs::is_empty(out.str()));
}

TEST_F(SaveTest, NoOpenWorkbookSavesNothing) {
  EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(false, false));
  // The missing workbook is noticed before any chooser opens, so the user is not asked for names
  // that cannot be used.
  EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(SaveTest, SavesBothThroughTemporaryFilesAndSetsUpThePageAfterTheWorkbook) {
  choose();
  // Neither sub/dir nor pdfs exists yet, and the two differ, so the save has to create a folder
  // for each output.
  answer("sub/dir/Linked.xlsx", "pdfs/Linked.pdf");
  EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(true, true));
  EXPECT_TRUE(fs::exists(out.file("sub/dir/Linked.xlsx")));
  EXPECT_EQ(read(out.file("pdfs/Linked.pdf")), "%PDF-1.4 fake");

  ASSERT_EQ(excel->saved_as.size(), 1u);
  ASSERT_EQ(excel->exported.size(), 1u);
  // The transient names lie in private folders, gone with all in them.
  const std::string temp = fs::temp_directory_path().string();
  // Hides the fixture's `folder` for the rest of this test. A matching path ends like
  // /parvello-excel-save-4711-aB3xY9/excel_temp_12.xlsx, with `pdf` in place of `save` for the
  // export.
  const std::string folder = "/parvello-excel-(save|pdf)-[0-9]+-[A-Za-z0-9]{6}";
  // What Excel was told to write is the temporary name, not the path the user chose; the finished
  // file reaches that path afterwards.
  EXPECT_TRUE(std::regex_match(excel->saved_as[0], std::regex(temp + folder + "/excel_temp_[0-9]+\\.xlsx")));
  EXPECT_TRUE(std::regex_match(excel->exported[0], std::regex(temp + folder + "/excel_pdf_[0-9]+\\.pdf")));
  // Looking at the parent shows that the whole private folder is gone and not just the file in it.
  EXPECT_FALSE(fs::exists(fs::path(excel->saved_as[0]).parent_path()));
  EXPECT_FALSE(fs::exists(fs::path(excel->exported[0]).parent_path()));

  // The double keeps the page setup as it stood at the save. An orientation still unset there, but
  // set below, proves the order: workbook first, page setup next.
  EXPECT_FALSE(excel->page_setup_at_save.orientation) << "the saved workbook keeps its own page setup";
  const FakePageSetup& setup = excel->page_setup;
  EXPECT_EQ(setup.orientation, 2);
  EXPECT_EQ(setup.fit_wide, std::optional<long>(1));
  // Both are optionals, and a value of false differs from one never set. The assertion also keeps
  // the two lines below from dereferencing an empty optional.
  ASSERT_TRUE(setup.fit_tall && setup.zoom);
  EXPECT_FALSE(*setup.fit_tall) << "FitToPagesTall = False";
  EXPECT_FALSE(*setup.zoom) << "Zoom = False";
  // Margins are in points, 72 to the inch: 36 is half an inch at the sides and 54 three quarters
  // at top and bottom.
  EXPECT_EQ(setup.left, 36);
  EXPECT_EQ(setup.right, 36);
  EXPECT_EQ(setup.top, 54);
  EXPECT_EQ(setup.bottom, 54);
}

TEST_F(SaveTest, EachFailureAndWhatItGives) {
  struct Case {
    bool fail_save, refuse_page_setup, fail_export, export_writes_nothing;
    std::pair<bool, bool> result;
    std::string trace;
  };
  // The two outputs fail independently: a failed workbook save still gives a PDF, and a failed
  // export still leaves the workbook saved. A refused page setup is just a warning. In the last
  // case the export raises no error, so the failure shows only in the temporary PDF not being
  // there.
  const Case cases[] = {
      {true, false, false, false, {false, true}, "Excel save failed: SaveAs failed"},
      {false, true, false, false, {true, true}, "Warning: Could not configure page setup: PageSetup refused\n"
                                                "PDF will use default settings"},
      {false, false, true, false, {true, false}, "PDF export failed: Export failed"},
      {false, false, false, true, {true, false}, "PDF export failed: Temp PDF was not created"},
  };
  // Chosen once for all rounds, so each case also shows that the workbook is still usable after
  // the failure before it.
  choose();
  for (const Case& c : cases) {
    // All four switches are written in each round, so no failure carries over into the next case.
    excel->switches.fail_save = c.fail_save;
    excel->switches.refuse_page_setup = c.refuse_page_setup;
    excel->switches.fail_export = c.fail_export;
    excel->switches.export_writes_nothing = c.export_writes_nothing;
    { std::ofstream(out.file("Linked.pdf")) << "earlier PDF"; }
    // The names repeat in each round. The second case leaves a Linked.xlsx behind, so the later
    // ones must succeed over an existing workbook.
    answer("Linked.xlsx", "Linked.pdf");
    std::string trace_text = traced([&] { EXPECT_EQ(linker.save_excel_with_links(), c.result) << c.trace; });
    EXPECT_THAT(trace_text, HasSubstr(c.trace));
    // A PDF that could not be made leaves the earlier one in place.
    EXPECT_EQ(read(out.file("Linked.pdf")), c.result.second ? "%PDF-1.4 fake" : "earlier PDF");
  }
}

// The working copy's private folder goes at clean-up, so a workbook saved
// there would go with it: that save is refused, with the reason.
TEST_F(SaveTest, AWorkbookIsNeverSavedWhereTheCleanUpRemovesIt) {
  choose();
  const std::string copy = *linker.working_copy_path();
  // The user picks the working copy's own path as the output.
  prompts.save_file_answers.push_back(copy);
  // Lies beside the input and outside the private folder, so this PDF has to outlive the clean-up.
  prompts.save_file_answers.push_back(folder.file("Book_with_exhibit_links.pdf"));
  // Refusing the workbook does not stop the PDF, just as with a failed save.
  EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(false, true));
  EXPECT_THAT(linker.outcome().status.message(), HasSubstr("removed at clean-up"));
  linker.cleanup();
  EXPECT_FALSE(fs::exists(fs::path(copy).parent_path()));
  EXPECT_TRUE(fs::exists(folder.file("Book_with_exhibit_links.pdf")));
}

}  // namespace
}  // namespace parvello::testing

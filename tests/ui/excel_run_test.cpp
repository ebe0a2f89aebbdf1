// The Excel side of the window on a real workbook made with openpyxl:
// choosing the workbook, the folder and the column, the run's checks, and
// one whole run with its summary, outputs and clean-up (LibreOffice runs
// once, for that run's PDF).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QListWidget>
#include <QPushButton>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_files.h"
#include "tests/ui/app_fixture.h"
#include "ui/striped_progress_bar.h"
#include "ui/toggle_switch.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

// Column A lists exhibits under the header "Exhibit", one of them missing;
// column B holds notes.
const char* kMakeIndex = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Index"
for row in [("Exhibit", "Notes"), ("1", "Letter"), ("Ex. 2", "Email"), ("none", "no exhibit"),
            ("Ex. 9", "never produced")]:
    ws.append(row)
wb.save(sys.argv[1])
)";

// Chooses a column in the column dialog once it opens: the row of `display`,
// or Cancel when `display` is empty.
void choose_in_dialog(const QString& display) {
  // Captures display by value, since the lambda runs after choose_in_dialog has returned and its
  // reference parameter may be gone.
  when_modal([display](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>();
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    EXPECT_EQ(rows, QStringList({"Column A: Exhibit", "Column B: Notes"}));
    if (display.isEmpty()) {
      AppUnderTest::button(dialog, "Cancel")->click();
      return;
    }
    // The text must match a row exactly: indexOf gives -1 for anything else, which names no row.
    list->setCurrentRow(static_cast<int>(rows.indexOf(display)));
    AppUnderTest::button(dialog, "Select")->click();
  });
}

// Each test starts in Excel mode with a freshly made workbook chosen, but with no folder and no
// column. A failed ASSERT in SetUp keeps the test body from running, so tests may rely on the
// workbook being there.
struct ExcelRunTest : ::testing::Test {
  void SetUp() override {
    input = folder.file("Index.xlsx");
    const CommandResult made = run_command({PARVELLO_SYSTEM_PYTHON, "-c", kMakeIndex, input});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // The mode comes first because browse_document serves both sides of the window and fills the
    // choice of the current mode. The answer is queued before the call that asks for it.
    t.click_radio("Excel File");
    t.prompts.open_file_answers.push_back(input);
    t.app.browse_document();
    ASSERT_TRUE(t.app.excel_choice.workbook) << t.last_message();
  }

  // Declared before t, so the window is destroyed while its folder still exists. With bare nested
  // braces, two string literals can also be read as one std::string built from a pair of
  // iterators, so the list type is named.
  TempFolder folder{std::initializer_list<std::string>{"Ex. 1.pdf", "Ex. 2.pdf"}};
  std::string input;
  AppUnderTest t;
};

TEST_F(ExcelRunTest, ChoosingTheWorkbookEnablesTheColumnButtonButSetsNoFolder) {
  EXPECT_EQ(t.prompts.questions[0].title, "Select Excel File");
  EXPECT_EQ(t.app.doc_path.get(), "Index.xlsx");
  EXPECT_EQ(t.app.folder_path.get().toStdString(), folder.str());
  EXPECT_TRUE(t.app.select_column_button->isEnabled());
  // Two exhibits and the workbook: the working copy lies in a private folder.
  EXPECT_EQ(t.app.status_text.get(), "Excel file opened - 3 files in folder - select column to process");
  // The path field already shows the workbook's folder, yet the choice itself stays unset until
  // use_document_folder or browse_folder is called. That is why the run below is refused.
  EXPECT_FALSE(t.app.excel_choice.folder);

  t.app.process_document();
  EXPECT_EQ(t.last_message(), "Error: Please select an Excel file and files folder first");
}

TEST_F(ExcelRunTest, TheFolderChooserOpensAtTheWorkbook) {
  t.prompts.folder_answers.push_back(folder.str());
  t.app.browse_folder();
  EXPECT_EQ(t.prompts.questions.back().title, "Select Files Folder");
  EXPECT_EQ(t.prompts.questions.back().initial_dir, folder.str());
  EXPECT_EQ(t.app.excel_choice.folder, folder.str());
  // The three files are the two PDFs and Index.xlsx, and only the PDFs count as exhibits.
  EXPECT_EQ(t.app.status_text.get(), "Folder selected - 2 exhibit files found (3 total files)");
}

TEST_F(ExcelRunTest, TheColumnDialogSetsOrKeepsTheColumn) {
  // Cancel comes first, while no column is set, to show that it leaves the choice empty.
  choose_in_dialog("");
  t.app.select_excel_column();
  EXPECT_EQ(t.app.selected_column_var.get(), "No column selected");
  EXPECT_FALSE(t.app.excel_choice.column);

  choose_in_dialog("Column B: Notes");
  t.app.select_excel_column();
  EXPECT_EQ(t.app.selected_column_var.get(), "Column B: Notes");
  EXPECT_EQ(t.app.status_text.get(), "Column B selected - ready to process");
  // The stored column is one-based, so B is 2, although choose_column returns zero-based rows and
  // gives 1 for the same line.
  EXPECT_EQ(t.app.excel_choice.column, 2);
}

TEST_F(ExcelRunTest, ARunNeedsAColumnAndABatesPrefix) {
  // The folder is set first because its check comes before the column's; each later step clears
  // one check to reach the next.
  t.app.use_document_folder();
  t.app.process_document();
  EXPECT_EQ(t.last_message(), "Error: Please select a column to process");

  choose_in_dialog("Column A: Exhibit");
  t.app.select_excel_column();
  // The prefix is empty here because the fixture's window starts with forgotten settings.
  t.click_radio("Bates Links");
  t.app.process_document();
  EXPECT_EQ(t.last_message(), "Error: Please enter a Bates prefix for Bates mode");
  EXPECT_FALSE(t.app.progress->isVisibleTo(t.app.root.get()));
}

TEST_F(ExcelRunTest, ACancelledSaveIsAFailedSave) {
  // No save answer is queued in this test, so the save chooser comes back without a path, as if
  // cancelled.
  t.app.use_document_folder();
  choose_in_dialog("Column A: Exhibit");
  t.app.select_excel_column();
  t.app.process_document();
  EXPECT_EQ(t.last_message(), "Error: Failed to save Excel file");
  EXPECT_EQ(t.app.status_text.get(), "Excel processing failed");
  EXPECT_FALSE(t.app.progress->isVisibleTo(t.app.root.get()));
  // A hidden bar could still be animating, so its running state is checked apart from its
  // visibility.
  EXPECT_FALSE(t.app.progress->running());
}

TEST_F(ExcelRunTest, AWholeRunLinksSavesReportsAndCleansUp) {
  t.app.use_document_folder();
  choose_in_dialog("Column A: Exhibit");
  t.app.select_excel_column();
  // The answers are used in the order the run asks: first the workbook, then its PDF.
  t.prompts.save_file_answers = {folder.file("Linked Index.xlsx"), folder.file("Linked Index.pdf")};

  t.app.process_document();

  // Of the four rows below the header, "1" and "Ex. 2" find their PDFs, "none" cites nothing and
  // "Ex. 9" has no file, which leaves 2 links.
  EXPECT_EQ(t.last_message(),
            "Processing Complete: Excel file processed successfully!\n\n"
            "• 2 relative hyperlinks added\n"
            "• Mode: Excel Exhibit mode\n"
            "• Column: A\n"
            "• Excel file saved with working links\n"
            "• PDF export completed\n"
            "• Links work when files are moved together");
  EXPECT_EQ(t.app.status_text.get(), "Success! 2 exhibit links added to Excel file.");
  EXPECT_FALSE(t.app.progress->isVisibleTo(t.app.root.get()));

  // openpyxl reads the result, so the links are judged by a reader independent of the code that
  // wrote them.
  const nlohmann::json view = openpyxl_view(folder.file("Linked Index.xlsx"));
  const auto& cells = view["sheets"]["Index"]["cells"];
  // The bare "1" in the cell was matched to Ex. 1.pdf. Only the start of the formula is checked,
  // not its display text.
  EXPECT_NE(cells["A2"].get<std::string>().find("HYPERLINK(\"Ex. 1.pdf\""), std::string::npos) << cells;
  EXPECT_NE(cells["A3"].get<std::string>().find("HYPERLINK(\"Ex. 2.pdf\""), std::string::npos) << cells;
  EXPECT_EQ(cells["A4"], "none");
  std::ifstream pdf(folder.file("Linked Index.pdf"), std::ios::binary);
  // Starts as five NUL characters, so a missing or shorter file fails the comparison.
  std::string magic(5, '\0');
  pdf.read(magic.data(), 5);
  EXPECT_EQ(magic, "%PDF-");

  // The run's working copy went with it; a second run starts from the
  // chosen workbook afresh and asks again where its outputs go.
  EXPECT_FALSE(fs::exists(folder.file("Index_with_exhibit_links.xlsx")));
  // Both save answers are used up, so the second run stops at its first question. Exactly one more
  // question shows that the folder and column were kept and that no PDF path was asked for after
  // the refusal.
  const size_t questions = t.prompts.questions.size();
  t.app.process_document();
  EXPECT_EQ(t.prompts.questions.size(), questions + 1);
  EXPECT_EQ(t.prompts.questions.back().title, "Save Excel File with Links");
  EXPECT_EQ(t.last_message(), "Error: Failed to save Excel file");
  // Closing lets go of the documents silently.
  const size_t messages = t.prompts.messages.size();
  t.app.root->close();
  EXPECT_EQ(t.prompts.messages.size(), messages);
}

TEST_F(ExcelRunTest, AWholeRunKeepsItsCitationsForTheReviewAndTheFilingPdf) {
  t.app.use_document_folder();
  choose_in_dialog("Column A: Exhibit");
  t.app.select_excel_column();
  std::vector<filing::FilingRequest> jobs;
  // Stands in for the real builder: it records the job and returns made-up figures, 5 pages and 2
  // exhibits, which must reappear in the summary text. It has to be set before process_document.
  t.app.set_filing_pdf_builder([&](Env&, const filing::FilingRequest& job) -> Result<filing::FilingResult> {
    jobs.push_back(job);
    filing::FilingResult built;
    built.page_count = 5;
    built.exhibits.resize(2);
    return built;
  });
  t.app.filing_pdf_switch->click();
  // With the filing switch on, a third path is asked for after the workbook and the PDF.
  t.prompts.save_file_answers = {folder.file("Linked Index.xlsx"), folder.file("Linked Index.pdf"),
                                 folder.file("Index Filing.pdf")};

  t.app.process_document();  // the summary's "Review Links" is not pressed

  EXPECT_EQ(t.prompts.questions.back().title, "Save Filing PDF");
  EXPECT_EQ(t.prompts.questions.back().initial_file, "Index - Filing.pdf");
  // Stops the test here if no job came, since jobs[0] is read next.
  ASSERT_EQ(jobs.size(), 1u);
  // Each citation that got a link carries it to the filing.
  EXPECT_EQ(std::count_if(jobs[0].citations.begin(), jobs[0].citations.end(),
                          [](const filing::FilingCitation& c) { return !c.target.empty(); }),
            2);
  EXPECT_EQ(t.prompts.messages.back().offer, "Review Links");
  EXPECT_NE(t.prompts.messages.back().text.find("• PDF export completed\n"
                                                "• Filing PDF saved (5 pages, 2 exhibits)\n"
                                                "• Links work when files are moved together"),
            std::string::npos)
      << t.prompts.messages.back().text;
  // Only offering the review must not open it; the window appears after the button is clicked at
  // the end.
  EXPECT_EQ(t.app.review_window(), nullptr);
  EXPECT_FALSE(t.app.progress->isVisibleTo(t.app.root.get()));

  // The run's citations outlive its working copy.
  ASSERT_TRUE(t.app.last_run());
  const std::vector<CitationRecord>& citations = t.app.last_run()->outcome.citations;
  // The records come from rows 2, 3 and 5. Row 4 holds "none" and leaves no record, while the
  // missing Ex. 9 is kept with its outcome. Locations are sheet rows, with the header as row 1.
  ASSERT_EQ(citations.size(), 3u);
  EXPECT_EQ(citations[0].location, "Row 2");
  EXPECT_EQ(citations[0].outcome, CitationOutcome::linked);
  EXPECT_EQ(citations[0].target, "Ex. 1.pdf");
  EXPECT_EQ(citations[1].text, "Ex. 2");
  EXPECT_EQ(citations[2].location, "Row 5");
  EXPECT_EQ(citations[2].text, "Ex. 9");
  EXPECT_EQ(citations[2].outcome, CitationOutcome::no_file);
  // The run names the workbook the user chose, not the working copy, which is gone by now.
  EXPECT_EQ(t.app.last_run()->document, input);
  t.app.review_button->click();
  ASSERT_NE(t.app.review_window(), nullptr);
  t.app.root->close();
}

}  // namespace
}  // namespace parvello::testing

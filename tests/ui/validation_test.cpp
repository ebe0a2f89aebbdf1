// The checks that stop a handler before it does anything, the document
// choosers when cancelled, the folder status line, and closing the window.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"
#include "tests/ui/app_fixture.h"

namespace parvello::testing {
namespace {

// Drives the window's handlers through AppUnderTest, whose scripted prompts record each message
// and question instead of showing it. Table rows pick a mode by its radio button or by name, run
// one handler and compare the recorded prompts and the status and path texts with fixed wording.
// The folder tests build a real temporary folder first, because update_folder_status counts what
// is on disk. Every test makes its own AppUnderTest, so no choice or message carries over from one
// row to the next.
struct RefusalCase {
  const char* mode_button;
  void (ParvelloApp::*handler)();
  MessageKind kind;
  const char* expected;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.mode_button << ": " << c.expected; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesWhatIsMissingAndChangesNothing) {
  const RefusalCase c = GetParam();
  AppUnderTest t;
  t.click_radio(c.mode_button);
  // Read after the mode click, so that a status text set by the click itself is not blamed on the
  // handler.
  const QString status = t.app.status_text.get();
  (t.app.*c.handler)();
  // An ASSERT, because the lines below index the first message and would read past the end if
  // there were none.
  ASSERT_EQ(t.prompts.messages.size(), 1u);
  EXPECT_EQ(t.prompts.messages[0].kind, c.kind);
  EXPECT_EQ(t.last_message(), c.expected);
  EXPECT_TRUE(t.prompts.questions.empty());
  EXPECT_EQ(t.app.status_text.get(), status);
  EXPECT_EQ(t.app.folder_path.get(), "No folder selected");
}

// The same missing choice is an error when starting the run but only a warning from the folder and
// column buttons. Each message names the document kind of the mode picked by the radio button.
INSTANTIATE_TEST_SUITE_P(
    Handlers, RefusalTest,
    ::testing::Values(
        RefusalCase{"Word Document", &ParvelloApp::process_document, MessageKind::error,
                    "Error: Please select a Word document and files folder first"},
        RefusalCase{"Excel File", &ParvelloApp::process_document, MessageKind::error,
                    "Error: Please select an Excel file and files folder first"},
        RefusalCase{"Word Document", &ParvelloApp::browse_folder, MessageKind::warning,
                    "Warning: Please select a Word document first"},
        RefusalCase{"Excel File", &ParvelloApp::browse_folder, MessageKind::warning,
                    "Warning: Please select an Excel file first"},
        RefusalCase{"Word Document", &ParvelloApp::use_document_folder, MessageKind::warning,
                    "Warning: Please select a Word document first"},
        RefusalCase{"Excel File", &ParvelloApp::use_document_folder, MessageKind::warning,
                    "Warning: Please select an Excel file first"},
        RefusalCase{"Excel File", &ParvelloApp::select_excel_column, MessageKind::warning,
                    "Warning: Please select an Excel file first"}));

struct CancelCase {
  const char* mode_button;
  const char* chooser_title;
  const char* filters;
  const char* status;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.chooser_title; }

class CancelledChooserTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelledChooserTest, ReportsThatNothingWasChosen) {
  const CancelCase c = GetParam();
  AppUnderTest t;
  t.click_radio(c.mode_button);
  // No answer has been queued for the open-file question, which is how a cancelled chooser is
  // played.
  t.app.browse_document();
  ASSERT_EQ(t.prompts.questions.size(), 1u);
  EXPECT_EQ(t.prompts.questions[0].title, c.chooser_title);
  std::string filters;
  // Joins the filters in order into one string, such as "Excel files (*.xlsx *.xls *.xlsm);All
  // files (*.*);", so a single comparison covers labels, patterns, order and number.
  for (const FileFilter& f : t.prompts.questions[0].filters) filters += f.label + " (" + f.patterns + ");";
  EXPECT_EQ(filters, c.filters);
  EXPECT_EQ(t.app.status_text.get(), c.status);
  EXPECT_EQ(t.app.doc_path.get(), "No document selected");
  EXPECT_TRUE(t.prompts.messages.empty());
}

// The status line differs by mode after a cancel, while the document path keeps the same
// placeholder in both.
INSTANTIATE_TEST_SUITE_P(
    Choosers, CancelledChooserTest,
    ::testing::Values(CancelCase{"Word Document", "Select Word Document",
                                 "Word documents (*.docx *.doc);All files (*.*);", "No document selected"},
                      CancelCase{"Excel File", "Select Excel File",
                                 "Excel files (*.xlsx *.xls *.xlsm);All files (*.*);", "No Excel file selected"}));

struct FolderStatusCase {
  const char* mode;
  const char* submode;
  const char* prefix;
  const char* expected;
};

void PrintTo(const FolderStatusCase& c, std::ostream* out) { *out << c.mode << " " << c.submode << ": " << c.expected; }

class FolderStatusTest : public ::testing::TestWithParam<FolderStatusCase> {};

TEST_P(FolderStatusTest, CountsWhatTheModeLinksTo) {
  const FolderStatusCase c = GetParam();
  TempFolder folder({"VORNA_0001.pdf", "vorna_0002.pdf", "VORNA_0003.PDF", "VORNA_0004.pdf", "Ex. 1.pdf",
                     "Ex.2.docx", "Exhibit 3.pdf", "Ex_4.pdf", "ex. 5.pdf"});
  // The counts are the engine's: the files the exhibit matcher and the Bates
  // map take ("Exhibit 3.pdf" and "Ex_4.pdf" are exhibits, "ex. 5.pdf" is
  // not; the Bates map ignores letter case), never a sub-folder.
  folder.mkdir("Ex. 6 attachments");
  // Both sub-folders have names that would match, one as an exhibit and one as a Bates PDF.
  // Counting them would give 5 instead of 4 matches and 11 instead of 9 files.
  folder.mkdir("VORNA_0100.pdf");
  AppUnderTest t;
  // Both sub-modes are set because each mode has its own; the mode name passed to
  // update_folder_status decides which one applies.
  t.app.word_submode_var.set(c.submode);
  t.app.excel_submode_var.set(c.submode);
  t.app.bates_prefix_var.set(c.prefix);
  t.app.update_folder_status(QString::fromStdString(folder.str()), c.mode);
  EXPECT_EQ(t.app.status_text.get().toStdString(), c.expected);
}

// The prefix is trimmed before use, so "  VORNA_ " counts and is shown as 'VORNA_', and blanks
// alone are treated as no prefix. In exhibit sub-mode a prefix left in the field has no effect on
// the count.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderStatusTest,
    ::testing::Values(
        FolderStatusCase{"word", "exhibit", "", "Folder selected - 4 exhibit files found (9 total files)"},
        FolderStatusCase{"excel", "exhibit", "VORNA_", "Folder selected - 4 exhibit files found (9 total files)"},
        FolderStatusCase{"word", "bates", "VORNA_",
                         "Folder selected - 4 Bates PDFs found with prefix 'VORNA_' (9 total files)"},
        FolderStatusCase{"excel", "bates", "  VORNA_ ",
                         "Folder selected - 4 Bates PDFs found with prefix 'VORNA_' (9 total files)"},
        FolderStatusCase{"word", "bates", "   ", "Folder selected - enter Bates prefix (9 total files)"}));

// Each count chooses its own singular or plural: one Bates PDF among two files reads "1 Bates PDF
// found" but "2 total files". The second call also shows that the folder is read afresh, since the
// file was added after the first.
TEST(FolderStatus, CountsInTheRightNumber) {
  TempFolder folder({"Exhibit A Order.pdf"});
  AppUnderTest t;
  t.app.update_folder_status(QString::fromStdString(folder.str()), "word");
  EXPECT_EQ(t.app.status_text.get().toStdString(), "Folder selected - 1 exhibit file found (1 total file)");
  t.app.word_submode_var.set("bates");
  t.app.bates_prefix_var.set("VORNA_");
  folder.touch("VORNA_000001.pdf");
  t.app.update_folder_status(QString::fromStdString(folder.str()), "word");
  EXPECT_EQ(t.app.status_text.get().toStdString(), "Folder selected - 1 Bates PDF found with prefix 'VORNA_' (2 total files)");
}

TEST(FolderStatus, AnUnreadableFolderIsReported) {
  AppUnderTest t;
  t.app.update_folder_status("/nonexistent/parvello/exhibits", "word");
  // Only the start is compared, since the rest is the reason for the failure. It belongs on the
  // status line and must not open a message.
  EXPECT_TRUE(t.app.status_text.get().startsWith("Error reading folder: ")) << t.app.status_text.get().toStdString();
  EXPECT_TRUE(t.prompts.messages.empty());
}

TEST(Closing, BeforeAnyDocumentClosesAtOnce) {
  AppUnderTest t;
  t.app.show();
  // QWidget::close returns false when the close event is refused, so this also proves that no
  // handler held the window open.
  EXPECT_TRUE(t.app.root->close());
  EXPECT_FALSE(t.app.root->isVisible());
  EXPECT_FALSE(t.app.word_choice.path);
  EXPECT_FALSE(t.app.excel_choice.path);
  EXPECT_TRUE(t.prompts.messages.empty());
}

}  // namespace
}  // namespace parvello::testing

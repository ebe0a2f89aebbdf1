// The renamer dialog's flows: nothing to do, the preview's tabs and buttons,
// confirming, cancelling, and the failures of the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "tests/support/temp_folder.h"
#include "tests/ui/app_fixture.h"
#include "ui/renamer_dialog.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

QStringList tab_titles(QWidget* dialog) {
  QStringList titles;
  auto* tabs = dialog->findChild<QTabWidget*>("renameTabs");
  for (int i = 0; tabs && i < tabs->count(); ++i) titles << tabs->tabText(i);
  return titles;
}

QStringList button_texts(QWidget* dialog) {
  QStringList texts;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

bool has_label(QWidget* dialog, const QString& text) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->text() == text) return true;
  }
  return false;
}

// Excel mode without an exhibit folder: the dialog asks for the folder.
struct RenamerTest : ::testing::Test {
  void SetUp() override {
    t.click_radio("Excel File");
    t.app.status_text.set("Ready");
    t.prompts.folder_answers.push_back(folder.str());
  }
  TempFolder folder;
  AppUnderTest t;
};

TEST_F(RenamerTest, NothingToRenameOnlySaysSo) {
  folder.touch("Ex_1.pdf");
  folder.touch("notes.txt");
  t.app.show_file_renamer_dialog();
  ASSERT_EQ(t.prompts.questions.size(), 1u);
  EXPECT_EQ(t.prompts.questions[0].title, "Select Folder to Rename Files");
  EXPECT_EQ(t.prompts.questions[0].initial_dir, fs::current_path().string());
  EXPECT_EQ(t.last_message(), "No Changes Needed: No files in this folder need renaming for Chrome compatibility.");
  EXPECT_EQ(t.app.status_text.get(), "Ready");
}

TEST_F(RenamerTest, CancellingTheFolderChooserDoesNothing) {
  t.prompts.folder_answers.clear();
  folder.touch("Ex. 1.pdf");
  t.app.show_file_renamer_dialog();
  EXPECT_TRUE(t.prompts.messages.empty());
  EXPECT_TRUE(fs::exists(folder.file("Ex. 1.pdf")));
}

TEST_F(RenamerTest, ConfirmingRenamesAndReports) {
  folder.touch("Ex. 1 Letter.pdf");
  folder.touch("Ex_2.pdf");
  when_modal([this](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "File Renaming Preview - Chrome PDF Compatibility");
    EXPECT_EQ(dialog->size(), QSize(800, 675));
    EXPECT_EQ(tab_titles(dialog), QStringList({"Files to Rename (1)", "No Changes Needed (1)"}));
    EXPECT_TRUE(has_label(dialog, QString::fromStdString("Folder: " + folder.str())));
    EXPECT_EQ(button_texts(dialog), QStringList({"Rename 1 File", "Cancel"}));
    AppUnderTest::button(dialog, "Rename 1 File")->click();
  });
  t.app.show_file_renamer_dialog();
  EXPECT_EQ(t.last_message(), "Rename Complete: Successfully renamed 1 file for Chrome PDF compatibility!");
  EXPECT_TRUE(fs::exists(folder.file("Ex_1_Letter.pdf")));
  EXPECT_FALSE(fs::exists(folder.file("Ex. 1 Letter.pdf")));
  // The folder came from the chooser: the completion text stays.
  EXPECT_EQ(t.app.status_text.get(), "File renaming completed - 1 file renamed for Chrome compatibility");
}

// The preview already shows the clash that the rename then meets.
TEST_F(RenamerTest, TwoNamesForOneTargetRenameOneAndReportTheOther) {
  folder.touch("Ex. 5.pdf");
  folder.touch("Ex 5.pdf");
  when_modal([](QWidget* dialog) {
    EXPECT_EQ(tab_titles(dialog), QStringList({"Files to Rename (1)", "Conflicts (1)"}));
    AppUnderTest::button(dialog, "Rename 1 File")->click();
  });
  t.app.show_file_renamer_dialog();
  ASSERT_FALSE(t.prompts.messages.empty());
  EXPECT_EQ(t.prompts.messages.back().kind, MessageKind::error);
  EXPECT_EQ(t.last_message(),
            "Some Renames Failed: Successfully renamed 1 file.\n\nFailed to rename 1 file:\n"
            "'Ex. 5.pdf' → 'Ex_5.pdf': Target file already exists: Ex_5.pdf");
  EXPECT_EQ(t.app.status_text.get(), "File renaming completed - 1 file renamed for Chrome compatibility");
  EXPECT_TRUE(fs::exists(folder.file("Ex_5.pdf")));
  EXPECT_TRUE(fs::exists(folder.file("Ex. 5.pdf")));
}

TEST_F(RenamerTest, OnlyClashesOfferCancelAlone) {
  folder.touch("Ex. 5.pdf");
  folder.touch("Ex_5.pdf");
  when_modal([](QWidget* dialog) {
    EXPECT_EQ(tab_titles(dialog), QStringList({"Conflicts (1)", "No Changes Needed (1)"}));
    EXPECT_TRUE(has_label(dialog, "⚠️ 1 file has conflicts and will be skipped"));
    EXPECT_EQ(button_texts(dialog), QStringList({"Cancel"}));
    AppUnderTest::button(dialog, "Cancel")->click();
  });
  t.app.show_file_renamer_dialog();
  EXPECT_TRUE(t.prompts.messages.empty());
  EXPECT_EQ(t.app.status_text.get(), "Ready");
  EXPECT_TRUE(fs::exists(folder.file("Ex. 5.pdf")));
}

TEST_F(RenamerTest, AFolderGoneBeforeConfirmingKeepsThePreviewOpen) {
  folder.touch("Ex. 1.pdf");
  when_modal([this](QWidget* dialog) {
    fs::remove_all(folder.str());
    AppUnderTest::button(dialog, "Rename 1 File")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(t.last_message(), "Rename Failed: Error during renaming: Folder does not exist: " + folder.str());
    AppUnderTest::button(dialog, "Cancel")->click();
  });
  t.app.show_file_renamer_dialog();
  EXPECT_EQ(t.prompts.messages.size(), 1u);
  EXPECT_EQ(t.app.status_text.get(), "Ready");
}

TEST_F(RenamerTest, AMissingFolderIsAnAnalysisError) {
  t.prompts.folder_answers = {folder.file("gone")};
  t.app.show_file_renamer_dialog();
  EXPECT_EQ(t.last_message(), "Error: Error analyzing files: Folder does not exist: " + folder.file("gone"));
}

}  // namespace
}  // namespace parvello::testing

// What each mode and sub-mode shows, in both layouts, and the texts of the
// window as it first opens.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/ui/app_fixture.h"
#include "ui/info_texts.h"
#include "ui/striped_progress_bar.h"
#include "ui/toggle_switch.h"

namespace parvello::testing {
namespace {

// A group box title shows "&&" as one ampersand.
QString shown_title(const QGroupBox* group) { return group->title().replace(QStringLiteral("&&"), QStringLiteral("&")); }

struct ModeCase {
  const char* mode_button;
  const char* submode_button;
  const char* step1_title;
  const char* caption;
  const char* document_button;
  bool word_row, word_prefix, excel_row, excel_prefix, column_area, page_switch;
  const char* info_first_line;
  const char* status;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.mode_button << ", " << c.submode_button; }

const ModeCase kModes[] = {
    {"Word Document", "Exhibit Links", "Step 1: Select Word Document", "Selected Document:", "Browse Word Docs", true,
     false, false, false, false, true,
     "Word/Exhibit Mode: Converts exhibit references to clickable hyperlinks in Word documents.",
     "Ready to process Word document"},
    {"Word Document", "Bates Links", "Step 1: Select Word Document", "Selected Document:", "Browse Word Docs", true,
     true, false, false, false, false, "Word/Bates Mode: Links Bates numbers to specific pages in PDF files.",
     "Ready to process Word document"},
    {"Excel File", "Exhibit Links", "Step 1: Select Excel File & Column", "Selected Excel File:", "Browse Excel File",
     false, false, true, false, true, true,
     "Excel/Exhibit Mode: Adds hyperlinks to exhibit references in Excel columns.", "Ready to process Excel file"},
    {"Excel File", "Bates Links", "Step 1: Select Excel File & Column", "Selected Excel File:", "Browse Excel File",
     false, false, true, true, true, false, "Excel/Bates Mode: Links Bates numbers in Excel to specific documents.",
     "Ready to process Excel file"},
};

class ModeTest : public ::testing::TestWithParam<std::tuple<QSize, ModeCase>> {};

TEST_P(ModeTest, ShowsTheControlsAndTextsOfTheMode) {
  const auto& [screen, c] = GetParam();
  AppUnderTest t(screen);
  t.click_radio(c.mode_button);
  t.click_radio(c.submode_button);
  ParvelloApp& app = t.app;

  EXPECT_EQ(shown_title(app.step1_frame), c.step1_title);
  EXPECT_EQ(app.doc_label_text->text(), c.caption);
  EXPECT_EQ(app.browse_doc_button->text(), c.document_button);
  EXPECT_EQ(t.shown(app.word_controls_frame), c.word_row);
  EXPECT_EQ(t.shown(app.word_bates_frame), c.word_prefix);
  EXPECT_EQ(t.shown(app.excel_controls_frame), c.excel_row);
  EXPECT_EQ(t.shown(app.excel_bates_frame), c.excel_prefix);
  EXPECT_EQ(t.shown(app.excel_column_frame), c.column_area);
  if (app.excel_separator_frame) {
    EXPECT_EQ(t.shown(app.excel_separator_frame), c.column_area);
  }
  EXPECT_EQ(t.shown(app.page_auto_check), c.page_switch);
  EXPECT_EQ(t.shown(app.page_automation_frame), c.page_switch);
  EXPECT_EQ(first_line(app.info_text_var.get()), c.info_first_line);
  EXPECT_EQ(app.info_label->text(), app.info_text_var.get());
  EXPECT_EQ(app.status_text.get(), c.status);
  // Shown in every mode.
  EXPECT_TRUE(t.shown(app.process_button));
  EXPECT_TRUE(t.shown(AppUnderTest::button(app.root.get(), "Hidden Hyperlinks (Black/No Underline)")));
  for (const char* text : {"Browse Files Folder", "Use Step 1 Folder", "Process Filenames", "?"}) {
    EXPECT_TRUE(t.shown(AppUnderTest::button(app.root.get(), text))) << text;
  }
  EXPECT_TRUE(t.prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ModeTest,
                         ::testing::Combine(::testing::Values(kSmallScreen, kLargeScreen),
                                            ::testing::ValuesIn(kModes)));

TEST(StartState, OpensInWordExhibitMode) {
  for (QSize screen : {kSmallScreen, kLargeScreen}) {
    AppUnderTest t(screen);
    ParvelloApp& app = t.app;
    EXPECT_EQ(app.processing_mode.get(), "word");
    EXPECT_EQ(app.word_submode_var.get(), "exhibit");
    EXPECT_EQ(app.excel_submode_var.get(), "exhibit");
    EXPECT_EQ(shown_title(app.step1_frame), "Step 1: Select Word Document");
    EXPECT_EQ(app.browse_doc_button->text(), "Browse Word Docs");
    EXPECT_EQ(app.doc_path.get(), "No document selected");
    EXPECT_EQ(app.folder_path.get(), "No folder selected");
    EXPECT_EQ(app.selected_column_var.get(), "No column selected");
    EXPECT_EQ(app.status_text.get(), "Ready to process Word document");
    EXPECT_EQ(first_line(app.info_text_var.get()), first_line(info_text("word", "exhibit", "exhibit")));
    EXPECT_FALSE(t.shown(app.excel_column_frame));
    EXPECT_FALSE(t.shown(app.word_bates_frame));
    EXPECT_TRUE(t.shown(app.page_auto_check));
    EXPECT_FALSE(app.select_column_button->isEnabled());
    EXPECT_FALSE(app.use_black_hyperlinks.get());
    EXPECT_FALSE(app.page_automation_var.get());
    // Both entries take text from the start although the switch is off.
    EXPECT_TRUE(app.citation_entry->isEnabled());
    EXPECT_TRUE(app.page_entry->isEnabled());
    EXPECT_FALSE(t.shown(app.progress));
    EXPECT_FALSE(app.word_choice.path);
    EXPECT_FALSE(app.excel_choice.path);
  }
}

TEST(ModeChanges, ResetTheDocumentLineOnly) {
  AppUnderTest t;
  t.app.doc_path.set("Brief_with_links (working copy)");
  t.app.folder_path.set("/cases/exhibits");
  t.app.selected_column_var.set("Column B: Exhibit");
  t.click_radio("Excel File");
  EXPECT_EQ(t.app.doc_path.get(), "No document selected");
  EXPECT_EQ(t.app.folder_path.get(), "/cases/exhibits");
  EXPECT_EQ(t.app.selected_column_var.get(), "Column B: Exhibit");
  t.click_radio("Word Document");
  EXPECT_EQ(t.app.doc_path.get(), "No document selected");
  // Switching modes chooses no document.
  EXPECT_FALSE(t.app.word_choice.path);
  EXPECT_FALSE(t.app.excel_choice.path);
}

TEST(ModeChanges, OneBatesPrefixServesBothModes) {
  AppUnderTest t;
  t.click_radio("Bates Links");
  t.app.word_bates_entry->setText("VORNA_");
  EXPECT_EQ(t.app.bates_prefix_var.get(), "VORNA_");
  EXPECT_EQ(t.app.excel_bates_entry->text(), "VORNA_");
}

TEST(ModeChanges, AHiddenPageSwitchKeepsItsValue) {
  AppUnderTest t;
  t.app.page_auto_check->click();
  ASSERT_TRUE(t.app.page_automation_var.get());
  t.click_radio("Bates Links");
  EXPECT_FALSE(t.shown(t.app.page_auto_check));
  EXPECT_TRUE(t.app.page_automation_var.get());
  t.click_radio("Exhibit Links");
  EXPECT_TRUE(t.shown(t.app.page_auto_check));
  EXPECT_TRUE(t.app.page_auto_check->isChecked());
}

TEST(PageAutomationSwitch, EnablesAndDisablesTheEntriesWithAStatus) {
  AppUnderTest t;
  t.app.citation_entry->setText("Ex. 5, Memo, at p. 25");
  t.app.page_auto_check->click();
  EXPECT_TRUE(t.app.citation_entry->isEnabled());
  EXPECT_TRUE(t.app.page_entry->isEnabled());
  EXPECT_EQ(t.app.status_text.get(), "Page automation enabled - pages in the common forms are linked; an example "
                                     "citation and its page (optional) teach another form");
  t.app.page_auto_check->click();
  EXPECT_FALSE(t.app.citation_entry->isEnabled());
  EXPECT_FALSE(t.app.page_entry->isEnabled());
  EXPECT_EQ(t.app.status_text.get(), "Page automation disabled");
  EXPECT_EQ(t.app.exemplary_citation_var.get(), "Ex. 5, Memo, at p. 25");
}

TEST(Bindings, LabelsFollowTheirVariables) {
  AppUnderTest t;
  t.app.status_text.set("Column A selected - ready to process");
  t.app.folder_path.set("/cases/exhibits");
  bool status_shown = false, folder_shown = false;
  for (QLabel* label : t.app.root->findChildren<QLabel*>()) {
    status_shown |= label->text() == "Column A selected - ready to process";
    folder_shown |= label->text() == "/cases/exhibits";
  }
  EXPECT_TRUE(status_shown);
  EXPECT_TRUE(folder_shown);
}

struct InfoCase {
  const char* mode;
  const char* word_submode;
  const char* excel_submode;
  const char* first_line;
  int lines;
};

void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.first_line; }

class InfoTextTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoTextTest, ChoosesByModeAndSubMode) {
  const InfoCase c = GetParam();
  const QString text = info_text(c.mode, c.word_submode, c.excel_submode);
  const QStringList lines = text.split(QLatin1Char('\n'));
  EXPECT_EQ(lines.first(), c.first_line);
  EXPECT_EQ(lines.size(), c.lines);
  EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
  for (int i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    EXPECT_TRUE(lines[i].startsWith(QStringLiteral("    ")) && lines[i][4] != QLatin1Char(' ')) << lines[i].toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, InfoTextTest,
    ::testing::Values(
        InfoCase{"word", "exhibit", "bates",
                 "Word/Exhibit Mode: Converts exhibit references to clickable hyperlinks in Word documents.", 11},
        InfoCase{"word", "bates", "exhibit", "Word/Bates Mode: Links Bates numbers to specific pages in PDF files.", 8},
        InfoCase{"excel", "bates", "exhibit",
                 "Excel/Exhibit Mode: Adds hyperlinks to exhibit references in Excel columns.", 9},
        InfoCase{"excel", "exhibit", "bates", "Excel/Bates Mode: Links Bates numbers in Excel to specific documents.",
                 10}));

TEST(InfoText, TellsWhereLinksPointAndOffersTheFilingPdf) {
  const QString word_exhibit = info_text("word", "exhibit", "exhibit");
  // Links follow the saved files: saving beside the document is no longer required.
  EXPECT_TRUE(word_exhibit.endsWith("\n\n    Links are made relative to where you save the files."));
  EXPECT_FALSE(word_exhibit.contains("same folder"));
  for (const char* mode : {"word", "excel"}) {
    for (const char* submode : {"exhibit", "bates"}) {
      EXPECT_TRUE(info_text(mode, submode, submode).contains("filing PDF")) << mode << "/" << submode;
    }
  }
}

}  // namespace
}  // namespace parvello::testing

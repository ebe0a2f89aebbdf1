// The Word side of the window on real .docx files made with python-docx:
// choosing the document and the folder, the run's checks and settings, and
// one whole run with its summary, outputs and clean-up (LibreOffice runs
// once, for that run's PDF).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "office/files/system_env.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/ui/app_fixture.h"
#include "tests/word/docx_brief.h"
#include "filing/filing_pdf.h"
#include "office/pdf/pdf_link_list.h"
#include "office/pdf/pdf_links.h"
#include "ui/review_window.h"
#include "ui/toggle_switch.h"
#include "core/page_pattern.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

// Runs the Word side of the window from choosing a document to its saved outputs, on files in a
// temporary folder. The WordRunTest fixture makes a brief and chooses it, so each test starts with
// a working copy and the brief's own folder as exhibit folder. Tests then queue answers for the
// choosers, call process_document and check the recorded prompts, last_run and the files on disk.
// Answers are used in the order they were queued, and they must be queued before the call that
// asks. Tests of failures take away a folder or the PATH first.
const nlohmann::json kBrief = {
    {"paragraphs",
     nlohmann::json::array({"Under the contract (Ex. 5 at p. 12), the buyer paid; see Ex. 7.",
                            "Exhibit 2 confirms the payment.", "Ex. 9 was never produced."})},
};

// A brief beside its exhibits, chosen in the window.
struct WordRunTest : ::testing::Test {
  // The answer is queued before browse_document asks for it. The ASSERT matters: a fatal failure
  // in SetUp keeps the test body from running, and the bodies dereference word_choice.document
  // without checking it.
  void SetUp() override {
    input = make_docx(folder.file("Brief.docx"), kBrief);
    t.prompts.open_file_answers.push_back(input);
    t.app.browse_document();
    ASSERT_TRUE(t.app.word_choice.document) << t.last_message();
  }

  // Counts only the save choosers, because the list already holds the open-file question from
  // SetUp and may hold folder questions too.
  size_t save_questions() const {
    return std::count_if(t.prompts.questions.begin(), t.prompts.questions.end(),
                         [](const ScriptedPrompts::Question& q) { return q.kind == "save_file"; });
  }

  // Declared before the app so that it is destroyed after it: the app goes while its document's
  // folder still exists.
  TempFolder folder{{"Ex. 5.pdf", "Ex. 7.pdf", "Exhibit 2.pdf"}};
  std::string input;
  AppUnderTest t;
};

// Looks at the state SetUp left behind, so question 0 is the document chooser. A working copy
// placed beside the brief would make the status count 5 files instead of 4.
TEST_F(WordRunTest, ChoosingTheDocumentReportsItsWorkingCopyAndFolder) {
  EXPECT_EQ(t.prompts.questions[0].title, "Select Word Document");
  EXPECT_EQ(t.app.doc_path.get(), "Brief_with_links (working copy)");
  EXPECT_EQ(t.app.folder_path.get().toStdString(), folder.str());
  // Three exhibits and the brief: the working copy lies in a private folder.
  EXPECT_EQ(t.app.status_text.get(), "Working copy created in Exhibit mode - 4 files in folder");
  EXPECT_FALSE(fs::exists(folder.file("Brief_with_links.docx")));
  ASSERT_TRUE(t.app.word_choice.document);
  EXPECT_TRUE(fs::exists(t.app.word_choice.document->working_copy_path()));
}

TEST_F(WordRunTest, FolderButtonsSetTheExhibitFolderAndReportIt) {
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 9.pdf");
  t.prompts.folder_answers.push_back(folder.file("Exhibits"));
  t.app.browse_folder();
  EXPECT_EQ(t.prompts.questions.back().title, "Select Exhibit Folder");
  // The folder chooser opens at the current document's folder, not at some default place.
  EXPECT_EQ(t.prompts.questions.back().initial_dir, folder.str());
  EXPECT_EQ(t.app.word_choice.folder, folder.file("Exhibits"));
  EXPECT_EQ(t.app.folder_path.get().toStdString(), folder.file("Exhibits"));
  EXPECT_EQ(t.app.status_text.get(), "Folder selected - 1 exhibit file found (1 total file)");

  // Going back to the document's folder replaces the chosen one and counts again. The total is 4
  // because the new "Exhibits" sub-folder is not a file.
  t.app.use_document_folder();
  EXPECT_EQ(t.app.word_choice.folder, folder.str());
  // The exhibit matcher's count: "Exhibit 2.pdf" is an exhibit file too.
  EXPECT_EQ(t.app.status_text.get(), "Folder selected - 3 exhibit files found (4 total files)");
}

TEST_F(WordRunTest, RenamerWorksOnTheDocumentFolderWithoutAsking) {
  const size_t questions = t.prompts.questions.size();
  // Registered before the dialog opens, because the call that shows it does not return until the
  // dialog is closed; the callback is what presses Cancel. The button offers 3 files, so the brief
  // itself is not up for renaming.
  when_modal([this](QWidget* dialog) {
    EXPECT_TRUE(AppUnderTest::button(dialog, "Rename 3 Files"));
    AppUnderTest::button(dialog, "Cancel")->click();
  });
  t.app.show_file_renamer_dialog();
  EXPECT_EQ(t.prompts.questions.size(), questions);
  EXPECT_TRUE(fs::exists(folder.file("Ex. 5.pdf")));
}

// One run's settings and what should come of them. The last two fields are not looked at when a
// refusal is given, and page_number counts only when page_links is true.
struct SettingsCase {
  const char* submode_button;
  const char* prefix;
  bool page_switch;
  const char* citation;
  const char* page;
  const char* refusal;  // empty: the run goes on to the save choosers
  bool page_links;
  long long page_number;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.submode_button << ", prefix '" << c.prefix << "', switch " << (c.page_switch ? "on" : "off") << ", page '"
       << c.page << "'";
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WordRunSettingsTest : public WordRunTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(WordRunSettingsTest, AreCheckedAndHandedToTheLinker) {
  const SettingsCase c = GetParam();
  t.click_radio(c.submode_button);
  t.app.bates_prefix_var.set(c.prefix);
  if (c.page_switch) t.app.page_auto_check->click();
  t.app.citation_entry->setText(c.citation);
  t.app.page_entry->setText(c.page);
  // Drops whatever the setup clicks reported, so that the check for exactly one message below
  // speaks of the run alone.
  t.prompts.messages.clear();

  t.app.process_document();  // the save choosers are cancelled

  ASSERT_EQ(t.prompts.messages.size(), 1u);
  EXPECT_EQ(t.app.root->findChild<QDialog*>("progressDialog"), nullptr);
  if (*c.refusal) {
    EXPECT_EQ(t.last_message(), c.refusal);
    EXPECT_EQ(save_questions(), 0u);
    return;
  }
  EXPECT_EQ(t.last_message(), "Warning: Document processed but not saved.");
  EXPECT_EQ(t.app.status_text.get(), "Document processed but not saved");
  // One question, not two: once the Word file's chooser is cancelled, the run does not go on to
  // ask for a PDF name.
  EXPECT_EQ(save_questions(), 1u);
  EXPECT_EQ(t.prompts.questions.back().title, "Save Word Document with Links");
  // The run took the settings as checked: the mode, and the page style the
  // example taught, which reads the example's page back.
  ASSERT_TRUE(t.app.last_run() && t.app.last_run()->settings);
  // The optional is dereferenced only after the ASSERT above has shown that both the run and its
  // settings are there.
  const LinkSettings& settings = *t.app.last_run()->settings;
  EXPECT_EQ(settings.mode() == LinkMode::bates, std::string(c.submode_button) == "Bates Links");
  EXPECT_EQ(settings.page_pattern().has_value(), c.page_links);
  if (c.page_links) {
    // Applies the learned pattern to the example it was learned from. "Ex. 5, Memo, at p. 25" has
    // to give 25; a pattern that picked up the exhibit's own number would give 5.
    EXPECT_EQ(page_of_citation(settings.page_pattern()->regex, c.citation, 0, "5"), c.page_number);
  }
}

// The page fields are checked in stages. "12a" is no integer and an empty or blank field is
// incomplete, while "-3" and "26" are integers and fail only when the style is learned. Blanks
// round " 25 " are accepted. With the switch off, or in Bates sub-mode, the run goes ahead without
// a page pattern, even with "12a" in the field.
INSTANTIATE_TEST_SUITE_P(
    Settings, WordRunSettingsTest,
    ::testing::Values(
        SettingsCase{"Bates Links", "", false, "", "", "Error: Please enter a Bates prefix for Bates mode", false, 0},
        SettingsCase{"Bates Links", "   ", false, "", "", "Error: Please enter a Bates prefix for Bates mode", false,
                     0},
        SettingsCase{"Exhibit Links", "", true, "Ex. 5, Memo, at p. 25", "12a",
                     "Error: Page number must be a valid integer", false, 0},
        SettingsCase{"Exhibit Links", "", true, "Ex. 5, Memo, at p. 25", "",
                     "Error: Please enter both exemplary citation and page number for page automation", false, 0},
        SettingsCase{"Exhibit Links", "", true, "  ", "25",
                     "Error: Please enter both exemplary citation and page number for page automation", false, 0},
        SettingsCase{"Exhibit Links", "", true, "Ex. 5, Memo, at p. 25", " 25 ", "", true, 25},
        // An example that teaches no page style is refused before anything is written.
        SettingsCase{"Exhibit Links", "", true, "Ex. 5, Memo, at p. 25", "-3",
                     "Error: Could not learn the page-citation style: the page number must be 1 or more, not -3",
                     false, 0},
        SettingsCase{"Exhibit Links", "", true, "Ex. 5, Memo, at p. 25", "26",
                     "Error: Could not learn the page-citation style: page 26 does not appear in "
                     "'Ex. 5, Memo, at p. 25'",
                     false, 0},
        // The switch is ignored in Bates sub-mode and while off.
        SettingsCase{"Bates Links", "VORNA_", true, "Ex. 5, Memo, at p. 25", "25", "", false, 0},
        SettingsCase{"Exhibit Links", "", false, "Ex. 5, Memo, at p. 25", "12a", "", false, 0}));

TEST_F(WordRunTest, AWholeRunLinksSavesReportsAndLeavesTheDocumentAlone) {
  // Taken before the run so that the original can be compared byte for byte afterwards.
  const std::string input_bytes = read_file(input);
  t.app.show();
  t.prompts.save_file_answers = {folder.file("Linked Brief.docx"), folder.file("Linked Brief.pdf")};
  // Copied into a string now, because the run does away with this working copy and the path is
  // needed afterwards to show that the file is gone.
  const std::string working_copy = t.app.word_choice.document->working_copy_path();

  t.app.process_document();

  ASSERT_TRUE(t.app.last_run() && t.app.last_run()->outcome.pdf_output) << t.last_message();
  EXPECT_EQ(t.last_message(),
            "Processing Complete: Word document processed successfully!\n\n"
            "• 3 relative hyperlinks added\n"
            "• Mode: Exhibit mode\n"
            "• PDF and Word files saved with links\n"
            "• Original document unchanged");
  EXPECT_EQ(t.app.status_text.get(), "Success! 3 exhibit links added. Files saved.");
  EXPECT_EQ(t.app.root->findChild<QDialog*>("progressDialog"), nullptr);
  // Question 0 is the open-file chooser from SetUp, so the save choosers stand at 1 and 2. The
  // ASSERT keeps those indexes in range.
  ASSERT_GE(t.prompts.questions.size(), 3u);
  EXPECT_EQ(t.prompts.questions[1].title, "Save Word Document with Links");
  EXPECT_EQ(t.prompts.questions[1].initial_file, "Brief_with_links.docx");
  EXPECT_EQ(t.prompts.questions[2].title, "Save PDF Export");

  const nlohmann::json linked = dump_docx(folder.file("Linked Brief.docx"));
  std::vector<std::string> targets;
  for (const auto& item : linked["items"]) {
    // Link targets are decoded before comparing, since a space in a file name is written as %20 in
    // a link. Sorting then makes the check independent of the order of citation, which is 5, 7, 2.
    for (const auto& link : item["links"]) targets.push_back(percent_decoded(link["target"]));
  }
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"Ex. 5.pdf", "Ex. 7.pdf", "Exhibit 2.pdf"}));
  EXPECT_EQ(read_file(folder.file("Linked Brief.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(read_file(input), input_bytes);

  // The run's working copy goes with the run; the next run starts from the
  // chosen document afresh.
  EXPECT_FALSE(fs::exists(working_copy));
  EXPECT_TRUE(t.app.word_choice.path);
  // Closing the window may clean up after the run, but the two files the user saved have to
  // survive it.
  t.app.root->close();
  EXPECT_TRUE(fs::exists(folder.file("Linked Brief.docx")));
  EXPECT_TRUE(fs::exists(folder.file("Linked Brief.pdf")));
}

// The choosers may point anywhere: each output's links are made relative to
// the folder it is saved in, and an exhibit is never written over.
TEST_F(WordRunTest, LinksFollowTheFolderTheChooserPicks) {
  folder.mkdir("Filing");
  folder.mkdir("Filing/PDF");
  // The two outputs go to folders of different depth on purpose. From "Filing" an exhibit is one
  // level up, "../Ex. 5.pdf"; from "Filing/PDF" it is two, "../../Ex. 5.pdf". Links copied
  // unchanged from the document to the PDF would fail the second check.
  t.prompts.save_file_answers = {folder.file("Filing/Linked Brief.docx"), folder.file("Filing/PDF/Linked Brief.pdf")};

  t.app.process_document();

  ASSERT_TRUE(t.app.last_run() && t.app.last_run()->outcome.pdf_output) << t.last_message();
  const nlohmann::json linked = dump_docx(folder.file("Filing/Linked Brief.docx"));
  std::vector<std::string> document_targets;
  for (const auto& item : linked["items"]) {
    for (const auto& link : item["links"]) document_targets.push_back(percent_decoded(link["target"]));
  }
  std::sort(document_targets.begin(), document_targets.end());
  EXPECT_EQ(document_targets, (std::vector<std::string>{"../Ex. 5.pdf", "../Ex. 7.pdf", "../Exhibit 2.pdf"}));
  std::vector<std::string> pdf_targets;
  for (const std::string& uri : office::census_pdf_links(folder.file("Filing/PDF/Linked Brief.pdf")).uris) {
    pdf_targets.push_back(percent_decoded(uri));
  }
  std::sort(pdf_targets.begin(), pdf_targets.end());
  EXPECT_EQ(pdf_targets, (std::vector<std::string>{"../../Ex. 5.pdf", "../../Ex. 7.pdf", "../../Exhibit 2.pdf"}));
  t.app.root->close();
}

TEST_F(WordRunTest, AnExhibitIsNeverChosenAsAnOutput) {
  const std::string exhibit = read_file(folder.file("Ex. 5.pdf"));
  // The Word file gets a name of its own, and the PDF's chooser is answered with one of the run's
  // exhibits.
  t.prompts.save_file_answers = {folder.file("Linked Brief.docx"), folder.file("Ex. 5.pdf")};

  t.app.process_document();

  ASSERT_TRUE(t.app.last_run());
  EXPECT_FALSE(t.app.last_run()->outcome.pdf_output);
  // The refusal says which file and why, before the run's closing warning.
  ASSERT_GE(t.prompts.messages.size(), 2u);
  // The last message is the run's closing one, so the refusal is the one before it; the ASSERT
  // above makes the subtraction valid. Searching backwards from position 0 with rfind tests that
  // the text starts with the phrase.
  const std::string refusal = t.prompts.messages[t.prompts.messages.size() - 2].text;
  EXPECT_EQ(refusal.rfind("Could not save documents: ", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("Ex. 5.pdf"), std::string::npos) << refusal;
  EXPECT_EQ(read_file(folder.file("Ex. 5.pdf")), exhibit);
  t.app.root->close();
}

// A folder that cannot be read is no folder without exhibits: the run stops
// with the reason before anything is asked or written.
TEST_F(WordRunTest, AnUnreadableExhibitFolderStopsTheRunWithTheReason) {
  folder.mkdir("Exhibits");
  t.prompts.folder_answers.push_back(folder.file("Exhibits"));
  t.app.browse_folder();
  // Removed only after it was chosen, so the window still holds a folder path that was good when
  // it was picked and now cannot be read.
  fs::remove(folder.file("Exhibits"));

  t.app.process_document();

  EXPECT_EQ(t.last_message(), "Error: Processing failed: Could not read the exhibit folder: " +
                                  folder.file("Exhibits") + ": No such file or directory");
  // The status line carries the same reason as the message, but without "Processing failed: ".
  EXPECT_EQ(t.app.status_text.get().toStdString(),
            "Error: Could not read the exhibit folder: " + folder.file("Exhibits") + ": No such file or directory");
  EXPECT_EQ(save_questions(), 0u);
  EXPECT_EQ(t.app.root->findChild<QDialog*>("progressDialog"), nullptr);
}

// The texts of one column of the review window's table, top to bottom.
QStringList review_column(ReviewWindow* window, int column) {
  QStringList cells;
  // Reads the model attached to the view, so rows hidden by the window's filter are left out, as
  // the "Needs attention" check relies on.
  const QAbstractItemModel* model = window->findChild<QTableView*>("reviewTable")->model();
  for (int row = 0; row < model->rowCount(); ++row) cells << model->index(row, column).data().toString();
  return cells;
}

TEST_F(WordRunTest, AWholeRunSavesTheFilingPdfAndOpensTheReviewFromItsSummary) {
  t.app.show();
  std::vector<filing::FilingRequest> jobs;
  int filing_pages = 0;
  // Wraps the real builder: the request is kept for inspection and the filing is still built. The
  // lambda refers to local variables of this test, so they have to outlive every run that uses it.
  t.app.set_filing_pdf_builder([&](Env& env, const filing::FilingRequest& job) -> Result<filing::FilingResult> {
    jobs.push_back(job);
    Result<filing::FilingResult> built = filing::build_filing_pdf(env, job);
    if (built.ok()) filing_pages = built->page_count;
    return built;
  });
  EXPECT_FALSE(t.shown(t.app.review_button));
  t.app.filing_pdf_switch->click();
  ASSERT_TRUE(t.app.filing_pdf_var.get());
  folder.mkdir("out");
  // One answer for each save chooser in the order they come: the Word file, its PDF, then the
  // filing PDF.
  t.prompts.save_file_answers = {folder.file("out/Linked Brief.docx"), folder.file("out/Linked Brief.pdf"),
                                 folder.file("out/Filing.pdf")};
  // Accepts the offer on the summary, which is what opens the review window without a further
  // click.
  t.prompts.offer_answers = {true};

  t.app.process_document();

  // The filing PDF's chooser comes after the PDF's, named after the document.
  ASSERT_EQ(save_questions(), 3u);
  const ScriptedPrompts::Question& filing = t.prompts.questions.back();
  EXPECT_EQ(filing.title, "Save Filing PDF");
  EXPECT_EQ(filing.initial_file, "Brief - Filing.pdf");
  EXPECT_EQ(filing.default_extension, ".pdf");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].output, folder.file("out/Filing.pdf"));
  // The title comes from the chosen document, "Brief", not from the name the output was saved
  // under, "Linked Brief".
  EXPECT_EQ(jobs[0].document_title, "Brief");
  EXPECT_EQ(jobs[0].document_pdf, folder.file("out/Linked Brief.pdf"));
  // Each citation that got a link carries it to the filing.
  EXPECT_EQ(std::count_if(jobs[0].citations.begin(), jobs[0].citations.end(),
                          [](const filing::FilingCitation& c) { return !c.target.empty(); }),
            3);
  EXPECT_EQ(jobs[0].bates_prefix, "");
  // The filing is the command line's, read back by `qpdf --check` and by
  // Parvello's own page counter.
  EXPECT_EQ(qpdf_check_problems(folder.file("out/Filing.pdf")), "");
  const Result<long long> pages = office::pdf_page_count(folder.file("out/Filing.pdf"));
  ASSERT_TRUE(pages.ok()) << pages.status().message();
  EXPECT_EQ(*pages, filing_pages);

  const ScriptedPrompts::Message& summary = t.prompts.messages.back();
  EXPECT_EQ(summary.title, "Processing Complete");
  EXPECT_EQ(summary.offer, "Review Links");
  // The three exhibit files are empty and Ex. 9 has none: each has a sheet
  // saying so, and the filing is incomplete.
  EXPECT_NE(summary.text.find("• PDF and Word files saved with links\n"
                              "• Filing PDF saved (" + std::to_string(filing_pages) +
                              " pages, 4 exhibits, incomplete: 4 problems)\n"
                              "• Original document unchanged"),
            std::string::npos)
      << summary.text;

  // "Review Links" on the summary opened the review of this run.
  ReviewWindow* review = t.app.review_window();
  ASSERT_NE(review, nullptr);
  EXPECT_TRUE(review->isVisible());
  // Rows follow the order of citation in the brief, and the exhibit without a file is listed too,
  // with "No file" as its state.
  EXPECT_EQ(review_column(review, 1), QStringList({"Ex. 5", "Ex. 7", "Exhibit 2", "Ex. 9"}));
  EXPECT_EQ(review_column(review, 2), QStringList({"Linked", "Linked", "Linked", "No file"}));
  AppUnderTest::button(review, "Needs attention")->click();
  EXPECT_EQ(review_column(review, 1), QStringList({"Ex. 9"}));

  // Step 3 offers the review again while the run's result is kept.
  review->close();
  // Delivers pending deletions at once, since no event loop is running here to do it. The old
  // pointer must not be used after this, so the window is fetched again below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(t.shown(t.app.review_button));
  t.app.review_button->click();
  ASSERT_NE(t.app.review_window(), nullptr);
  EXPECT_EQ(review_column(t.app.review_window(), 1).size(), 4);
  t.app.root->close();
}

// Slip sheets and the order of citation, set in Step 3, shape the filing.
TEST_F(WordRunTest, TheFilingOptionsOfStepThreeReachTheFilingPdf) {
  // Real page counts replace the empty files, so that the place of each sheet can be worked out:
  // 12 pages for Ex. 5 and 1 each for the other two.
  write_blank_pdf(folder.file("Ex. 5.pdf"), 12);
  write_blank_pdf(folder.file("Ex. 7.pdf"), 1);
  write_blank_pdf(folder.file("Exhibit 2.pdf"), 1);
  int document_pages = 0;
  // The options are checked inside the builder, at the point where they arrive. These checks would
  // pass unnoticed if the builder were never called; the later ASSERT that document_pages is above
  // 0 rules that out.
  t.app.set_filing_pdf_builder([&](Env& env, const filing::FilingRequest& job) -> Result<filing::FilingResult> {
    EXPECT_TRUE(job.slip_sheets);
    EXPECT_EQ(job.order, filing::ExhibitOrder::by_citation);
    EXPECT_EQ(job.court ? job.court->name : "", "cacd");
    EXPECT_TRUE(job.pdfa);
    Result<filing::FilingResult> built = filing::build_filing_pdf(env, job);
    if (built.ok()) document_pages = built->document_pages;
    return built;
  });
  t.app.filing_pdf_switch->click();
  t.app.slip_sheets_switch->click();
  // The entry is found by its stored data rather than by its label or position, so rewording or
  // reordering the list does not break the test.
  t.app.exhibit_order_box->setCurrentIndex(t.app.exhibit_order_box->findData(QStringLiteral("cited")));
  t.app.court_box->setCurrentIndex(t.app.court_box->findData(QStringLiteral("cacd")));
  t.app.pdfa_switch->click();
  t.prompts.save_file_answers = {folder.file("Linked Brief.docx"), folder.file("Linked Brief.pdf"),
                                 folder.file("Filing.pdf")};
  t.prompts.offer_answers = {false};

  t.app.process_document();

  const std::string filing = folder.file("Filing.pdf");
  ASSERT_GT(document_pages, 0) << t.last_message();
  EXPECT_EQ(qpdf_check_problems(filing), "");
  // In the order cited: Ex. 5 (a sheet, 12 pages), Ex. 7 (a sheet, 1 page),
  // Exhibit 2 (a sheet, 1 page), then the sheet standing for Ex. 9.
  struct Sheet {
    int page;
    const char* text;
  };
  // Pages are counted from the end of the document's own pages. Sheet 1 and 12 pages fill 1 to 13,
  // so Exhibit 7's sheet is 14 and its page 15; Exhibit 2 takes 16 and 17, and the sheet for 9 is
  // page 18, the last.
  for (const Sheet& sheet : {Sheet{1, "EXHIBIT 5"}, Sheet{14, "EXHIBIT 7"}, Sheet{16, "EXHIBIT 2"}, Sheet{18, "EXHIBIT 9"}}) {
    const std::string text = pdf_page_text(filing, document_pages + sheet.page);
    EXPECT_NE(text.find(sheet.text), std::string::npos) << "page " << document_pages + sheet.page << ": " << text;
  }
  const Result<long long> pages = office::pdf_page_count(filing);
  ASSERT_TRUE(pages.ok()) << pages.status().message();
  EXPECT_EQ(*pages, document_pages + 18);
}

TEST_F(WordRunTest, TheFilingPdfIsNotAskedForWithoutTheDocumentsPdf) {
  t.app.filing_pdf_switch->click();
  // Without LibreOffice on the PATH the export fails at once.
  t.prompts.save_file_answers = {folder.file("Linked Brief.docx"), folder.file("Linked Brief.pdf")};
  // Kept as a string of its own, because the pointer from getenv may no longer hold once setenv
  // has changed the variable. PATH is put back right after the run, as later tests in this process
  // need it.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  t.app.process_document();
  ::setenv("PATH", path.c_str(), 1);

  // Two choosers rather than three: the filing is built from the saved PDF, so without one there
  // is no point in asking for its name.
  EXPECT_EQ(save_questions(), 2u);
  EXPECT_NE(t.last_message().find("• Filing PDF not saved (the document's PDF was not saved)"), std::string::npos)
      << t.last_message();
}

TEST_F(WordRunTest, OcrWithoutItsToolsStopsTheRunBeforeAnythingIsAskedOrWritten) {
  t.app.filing_pdf_switch->click();
  t.app.ocr_switch->click();
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  t.app.process_document();
  ::setenv("PATH", path.c_str(), 1);

  // The tools are looked for before any chooser opens, so nobody picks file names for a run that
  // cannot finish.
  EXPECT_EQ(save_questions(), 0u);
  EXPECT_NE(t.last_message().find("OCR needs ocrmypdf and tesseract-ocr"), std::string::npos) << t.last_message();
}

TEST_F(WordRunTest, AFailedPdfExportIsNotReportedAsSaved) {
  // Without LibreOffice on the PATH the export fails at once.
  t.prompts.save_file_answers = {folder.file("Linked Brief.docx"), folder.file("Linked Brief.pdf")};
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  t.app.process_document();
  ::setenv("PATH", path.c_str(), 1);

  ASSERT_GE(t.prompts.messages.size(), 2u);
  // The failed export gets a message of its own just before the summary, which still says
  // "Processing Complete" because the Word file and its 3 links were saved.
  EXPECT_EQ(t.prompts.messages[t.prompts.messages.size() - 2].title, "Partial Success");
  EXPECT_EQ(t.last_message(),
            "Processing Complete: Word document processed successfully!\n\n"
            "• 3 relative hyperlinks added\n"
            "• Mode: Exhibit mode\n"
            "• Word file saved with links\n"
            "• PDF export failed (Word file still has links)\n"
            "• Original document unchanged");
  EXPECT_EQ(t.app.status_text.get(), "Success! 3 exhibit links added. Word file saved, PDF export failed.");
  EXPECT_TRUE(fs::exists(folder.file("Linked Brief.docx")));
}

}  // namespace
}  // namespace parvello::testing

// The filing PDF switch of Step 3 and the filing step of a run: its chooser,
// what it hands the builder, and the summary line for every way it ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "office/prompts/scripted_prompts.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/app_fixture.h"
#include "tests/word/recording_progress.h"
#include "ui/filing_pdf_step.h"
#include "ui/toggle_switch.h"
#include "word/progress_reporter.h"

namespace parvello::testing {
namespace {

TEST(FilingPdfSwitch, StandsUnderTheTwoSwitchesInEveryMode) {
  AppUnderTest t;
  ToggleSwitch* filing = t.app.filing_pdf_switch;
  ASSERT_NE(filing, nullptr);
  EXPECT_EQ(filing->text(), "Also save one filing PDF (brief + exhibits)");
  EXPECT_FALSE(t.app.filing_pdf_var.get());
  filing->click();
  EXPECT_TRUE(t.app.filing_pdf_var.get());

  t.app.root->show();
  QWidget* hidden_links = AppUnderTest::button(t.app.root.get(), "Hidden Hyperlinks (Black/No Underline)");
  auto top = [&](QWidget* widget) { return widget->mapTo(t.app.root.get(), QPoint()).y(); };
  for (const char* mode : {"Word Document", "Excel File"}) {
    t.click_radio(mode);
    for (const char* submode : {"Exhibit Links", "Bates Links"}) {
      t.click_radio(submode);
      QCoreApplication::processEvents();
      EXPECT_TRUE(t.shown(filing)) << mode << ", " << submode;
      EXPECT_GT(top(filing), top(hidden_links));
      if (t.shown(t.app.page_auto_check)) {
        EXPECT_GT(top(filing), top(t.app.page_automation_frame));
      }
    }
  }
  t.app.root->close();
}

struct StepCase {
  const char* name;
  bool pdf_saved;
  const char* answer;  // the chooser's answer: a file in the folder, "" to cancel, "<document>"
  bool build_fails;
  const char* line;  // how the summary line begins
  std::vector<std::string> events;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class FilingStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FilingStepTest, EndsInOneSummaryLine) {
  const StepCase c = GetParam();
  TempFolder folder;
  LastRun run;
  run.document = folder.file("Opposition Brief.docx");
  run.bates_prefix = "VORNA_";
  CitationRecord linked;
  linked.location = "Paragraph 1";
  linked.text = "VORNA_000012";
  linked.outcome = CitationOutcome::linked;
  linked.target = "Production/VORNA_000010.pdf#page=3";
  linked.file = folder.file("Production/VORNA_000010.pdf");
  CitationRecord missing;
  missing.text = "VORNA_009999";
  missing.outcome = CitationOutcome::not_in_production;
  run.outcome.citations = {linked, missing};

  ScriptedPrompts prompts;
  const std::string answer = c.answer;
  if (answer == "<document>") {
    prompts.save_file_answers.push_back(run.document);
  } else if (!answer.empty()) {
    prompts.save_file_answers.push_back(folder.file(answer));
  }
  run.outcome.pdf_output = folder.file("Opposition Brief.pdf");
  std::vector<filing::FilingRequest> jobs;
  const FilingPdfBuilder builder = [&](const filing::FilingRequest& job) -> Result<filing::FilingResult> {
    jobs.push_back(job);
    if (c.build_fails) return Status::corrupt("Could not read the document's PDF");
    filing::FilingResult built;
    built.page_count = 212;
    built.exhibits.resize(6);
    return built;
  };
  RecordingProgress progress;

  const QString line = save_filing_pdf(prompts, progress, run, c.pdf_saved, builder);

  // A refusal names the file after the line's text.
  EXPECT_TRUE(line.startsWith(QString::fromUtf8(c.line))) << line.toStdString();
  EXPECT_EQ(progress.events, c.events);
  EXPECT_EQ(prompts.questions.size(), c.pdf_saved ? 1u : 0u);
  if (c.pdf_saved) {
    EXPECT_EQ(prompts.questions[0].title, "Save Filing PDF");
    EXPECT_EQ(prompts.questions[0].initial_dir, folder.str());
    EXPECT_EQ(prompts.questions[0].initial_file, "Opposition Brief - Filing.pdf");
  }
  ASSERT_EQ(jobs.size(), c.pdf_saved && !answer.empty() && answer != "<document>" ? 1u : 0u);
  if (!jobs.empty()) {
    EXPECT_EQ(jobs[0].output, folder.file(answer));
    EXPECT_EQ(jobs[0].document_title, "Opposition Brief");
    EXPECT_EQ(jobs[0].bates_prefix, "VORNA_");
    ASSERT_EQ(jobs[0].citations.size(), 1u);  // the Bates number without a production names no exhibit
    EXPECT_EQ(jobs[0].document_pdf, folder.file("Opposition Brief.pdf"));
    EXPECT_EQ(jobs[0].citations[0].target, "Production/VORNA_000010.pdf#page=3");
    EXPECT_EQ(jobs[0].citations[0].file, folder.file("Production/VORNA_000010.pdf"));
  }
}

const std::vector<std::string> kChooser = {"hide", "show"};
const std::vector<std::string> kChooserAndBuild = {"hide", "show", "busy Exporting PDF…"};

INSTANTIATE_TEST_SUITE_P(
    Endings, FilingStepTest,
    ::testing::Values(
        StepCase{"built", true, "Filing.pdf", false, "• Filing PDF saved (212 pages, 6 exhibits)",
                 kChooserAndBuild},
        StepCase{"build failed", true, "Filing.pdf", true,
                 "• Filing PDF not saved: Could not read the document's PDF", kChooserAndBuild},
        StepCase{"cancelled", true, "", false, "• Filing PDF not saved (cancelled)", kChooser},
        StepCase{"over the document", true, "<document>", false,
                 "• Filing PDF not saved: it would replace a file of this run: ", kChooser},
        StepCase{"no PDF", false, "Filing.pdf", false,
                 "• Filing PDF not saved (the document's PDF was not saved)", {}}));

TEST(FilingPdfName, IsTheDocumentsNameWithFiling) {
  EXPECT_EQ(filing_pdf_name("/cases/Opposition Brief.docx"), "Opposition Brief - Filing.pdf");
  EXPECT_EQ(filing_pdf_name("/cases/index.v2.xlsx"), "index.v2 - Filing.pdf");
  EXPECT_EQ(filing_pdf_name(""), "Document - Filing.pdf");
}

// A filing with problems is saved, and the line says it is incomplete.
TEST(FilingPdfLine, SaysWhenTheFilingIsIncomplete) {
  filing::FilingResult built;
  built.page_count = 9;
  built.exhibits.resize(3);
  EXPECT_EQ(filing_pdf_line(built).toStdString(), "• Filing PDF saved (9 pages, 3 exhibits)");
  built.problems.push_back({"Ex. 9", "It could not be included: not found in the exhibit folder; a sheet stands for it"});
  EXPECT_EQ(filing_pdf_line(built).toStdString(), "• Filing PDF saved (9 pages, 3 exhibits, incomplete: 1 problem)");
  built.problems.push_back({"Ex. 5.pdf", "Page 9 is cited, but the file has 3 pages; the link goes to its first page"});
  EXPECT_EQ(filing_pdf_line(built).toStdString(), "• Filing PDF saved (9 pages, 3 exhibits, incomplete: 2 problems)");
}

}  // namespace
}  // namespace parvello::testing

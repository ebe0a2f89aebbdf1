// The filing PDF switch of Step 3, the filing PDF's chooser, and the summary
// line for every way the filing ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "ui/scripted_prompts.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/app_fixture.h"
#include "tests/ui/recording_display.h"
#include "ui/save_choosers.h"
#include "ui/filing_pdf_step.h"
#include "ui/toggle_switch.h"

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

// A document as the choosers see it: only its kind and the chosen file
// matter to them.
class ChosenDocument : public LinkableDocument {
 public:
  explicit ChosenDocument(std::string path) : path_(std::move(path)) {}
  LinkerKind kind() const override { return LinkerKind::word; }
  const std::string& chosen_path() const override { return path_; }
  Result<std::vector<TextUnit>> text_units() override { return std::vector<TextUnit>(); }
  Result<std::string> add_link(const NewLink&) override { return Status::refused("not here"); }
  Result<std::vector<DocumentLink>> links() override { return std::vector<DocumentLink>(); }
  Status set_link_path(std::size_t, const std::string&) override { return Status::refused("not here"); }
  Status save_as(const std::string&, Replace) override { return Status::refused("not here"); }
  Status export_pdf(const std::string&) override { return Status::refused("not here"); }

 private:
  std::string path_;
};

struct ChooserCase {
  const char* name;
  const char* answer;  // a file in the folder, "" to cancel, "<document>", "<pdf>"
  const char* refusal;  // how the refusal begins; "" when a path comes back
};

void PrintTo(const ChooserCase& c, std::ostream* out) { *out << c.name; }

class FilingChooserTest : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(FilingChooserTest, AsksBesideThePdfAndRefusesTheRunsOwnFiles) {
  const ChooserCase c = GetParam();
  TempFolder folder;
  folder.mkdir("out");
  ChosenDocument document(folder.file("Opposition Brief.docx"));
  RunOutcome written;
  written.document_output = folder.file("out/Linked.docx");
  written.pdf_output = folder.file("out/Linked.pdf");
  ScriptedPrompts prompts;
  const std::string answer = c.answer;
  if (answer == "<document>") {
    prompts.save_file_answers.push_back(document.chosen_path());
  } else if (answer == "<pdf>") {
    prompts.save_file_answers.push_back(*written.pdf_output);
  } else if (!answer.empty()) {
    prompts.save_file_answers.push_back(folder.file(answer));
  }
  RecordingDisplay progress;
  SaveChoosers choosers(prompts, progress, document, LinkMode::exhibit, true);

  const Result<std::optional<std::string>> chosen = choosers.choose_filing(written);

  EXPECT_EQ(progress.events, (std::vector<std::string>{"hide", "show"}));
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].title, "Save Filing PDF");
  EXPECT_EQ(prompts.questions[0].initial_dir, folder.file("out"));
  EXPECT_EQ(prompts.questions[0].initial_file, "Opposition Brief - Filing.pdf");
  if (std::string(c.refusal).empty()) {
    ASSERT_TRUE(chosen.ok()) << chosen.status().message();
    EXPECT_EQ(*chosen, folder.file(answer));
  } else {
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(chosen.status().message().rfind(c.refusal, 0), 0u) << chosen.status().message();
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, FilingChooserTest,
                         ::testing::Values(ChooserCase{"a new file", "Filing.pdf", ""},
                                           ChooserCase{"cancelled", "", "Cancelled"},
                                           ChooserCase{"over the document", "<document>",
                                                       "it would replace a file of this run: "},
                                           ChooserCase{"over the PDF", "<pdf>",
                                                       "it would replace a file of this run: "}));

TEST(FilingChooser, AsksNothingWithTheSwitchOff) {
  ChosenDocument document("/cases/Brief.docx");
  ScriptedPrompts prompts;
  RecordingDisplay progress;
  SaveChoosers choosers(prompts, progress, document, LinkMode::exhibit, false);
  const Result<std::optional<std::string>> chosen = choosers.choose_filing(RunOutcome{});
  ASSERT_TRUE(chosen.ok());
  EXPECT_FALSE(*chosen);
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_TRUE(progress.events.empty());
}

TEST(FilingPdfLine, SaysHowTheFilingEnded) {
  filing::FilingResult built;
  built.page_count = 212;
  built.exhibits.resize(6);
  filing::FilingResult incomplete = built;
  incomplete.problems.push_back({"Ex. 8", "not found in the exhibit folder"});
  struct Case {
    const char* name;
    std::optional<Result<filing::FilingResult>> filing;
    bool pdf_saved;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"built", Result<filing::FilingResult>(built), true, "• Filing PDF saved (212 pages, 6 exhibits)"},
      {"build failed", Result<filing::FilingResult>(Status::corrupt("Could not read the document's PDF")), true,
       "• Filing PDF not saved: Could not read the document's PDF"},
      {"cancelled", Result<filing::FilingResult>(Status::cancelled()), true, "• Filing PDF not saved (cancelled)"},
      {"refused", Result<filing::FilingResult>(Status::refused("it would replace a file of this run: /x.pdf")), true,
       "• Filing PDF not saved: it would replace a file of this run: /x.pdf"},
      {"incomplete", Result<filing::FilingResult>(incomplete), true,
       "• Filing PDF saved (212 pages, 6 exhibits, incomplete: 1 problem)"},
      {"no PDF", std::nullopt, false, "• Filing PDF not saved (the document's PDF was not saved)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filing_pdf_line(c.filing, c.pdf_saved).toStdString(), c.line) << c.name;
  }
}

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
  EXPECT_EQ(filing_pdf_line(built, true).toStdString(), "• Filing PDF saved (9 pages, 3 exhibits)");
  built.problems.push_back({"Ex. 9", "It could not be included: not found in the exhibit folder; a sheet stands for it"});
  EXPECT_EQ(filing_pdf_line(built, true).toStdString(), "• Filing PDF saved (9 pages, 3 exhibits, incomplete: 1 problem)");
  built.problems.push_back({"Ex. 5.pdf", "Page 9 is cited, but the file has 3 pages; the link goes to its first page"});
  EXPECT_EQ(filing_pdf_line(built, true).toStdString(), "• Filing PDF saved (9 pages, 3 exhibits, incomplete: 2 problems)");
}

}  // namespace
}  // namespace parvello::testing

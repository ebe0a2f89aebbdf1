// The review window on a run's outcome: its rows and counts, the "Not
// linked" filter, sorting, "Open" with a stand-in viewer, and the CSV file,
// read back by Python's csv module.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <nlohmann/json.hpp>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/ui/app_fixture.h"
#include "ui/citation_rows.h"
#include "office/files/system_env.h"
#include "ui/page_viewer.h"
#include "ui/review_window.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

CitationRecord citation(const std::string& location, const std::string& text, CitationOutcome outcome,
                        std::optional<std::string> file = std::nullopt, std::optional<long long> page = std::nullopt,
                        std::optional<long long> page_count = std::nullopt) {
  CitationRecord record;
  record.location = location;
  record.text = text;
  record.outcome = outcome;
  record.file = file;
  if (file) record.target = fs::path(*file).filename().string() + (page ? "#page=" + std::to_string(*page) : "");
  record.page = page;
  record.page_count = page_count;
  return record;
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Reads a CSV file with Python's csv module: its rows as lists of strings.
nlohmann::json read_csv(const std::string& path) {
  const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    print(json.dumps(list(csv.reader(f))))
)";
  const CommandResult read = run_command({PARVELLO_SYSTEM_PYTHON, "-c", script, path});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  return nlohmann::json::parse(read.out);
}

struct ReviewWindowTest : ::testing::Test {
  void SetUp() override {
    folder.touch("Ex. 2.pdf");
    folder.touch("Ex. 10.pdf");
    run.document = folder.file("Brief.docx");
    run.outcome.citations = {
        citation("Paragraph 2", "Ex. 10", CitationOutcome::linked, folder.file("Ex. 10.pdf"), 3, 12),
        citation("Paragraph 10", "Ex. 4", CitationOutcome::no_file),
        citation("Paragraph 10", "Ex. 2", CitationOutcome::page_past_end, folder.file("Ex. 2.pdf"), std::nullopt, 5),
        citation("Footnote 1", "Ex. 2 at p. 1", CitationOutcome::linked, folder.file("Ex. 2.pdf"), 1, 5),
        citation("Footnote 3", "Ex. 9", CitationOutcome::skipped),
    };
    run.outcome.citations[4].reason = "inside a field code";
    run.outcome.citations[4].identifier = "9";
  }

  ReviewWindow& open() {
    window = new ReviewWindow(nullptr, run, prompts, office::system_env(), [this](const QUrl& url) {
      opened.push_back(url);
      return viewer_starts;
    }, Sizing(false, 1120), QSize(1920, 1080));
    table = window->findChild<QTableView*>("reviewTable");
    return *window;
  }
  void TearDown() override { delete window; }

  QStringList column(int index) const {
    QStringList cells;
    for (int row = 0; row < table->model()->rowCount(); ++row) cells << table->model()->index(row, index).data().toString();
    return cells;
  }
  void select_row_with_text(const QString& text) {
    const int row = static_cast<int>(column(1).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    table->selectRow(row);
  }
  QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }

  TempFolder folder;
  LastRun run;
  ScriptedPrompts prompts;
  std::vector<QUrl> opened;
  bool viewer_starts = true;
  ReviewWindow* window = nullptr;
  QTableView* table = nullptr;
};

TEST_F(ReviewWindowTest, ListsEveryCitationWithItsColumnsAndCounts) {
  open();
  ASSERT_NE(table, nullptr);
  QStringList headers;
  for (int c = 0; c < table->model()->columnCount(); ++c) {
    headers << table->model()->headerData(c, Qt::Horizontal).toString();
  }
  EXPECT_EQ(headers, QStringList({"Location", "Text", "Outcome", "Target", "Page", "Page Count", "Details"}));
  EXPECT_EQ(column(0), QStringList({"Paragraph 2", "Paragraph 10", "Paragraph 10", "Footnote 1", "Footnote 3"}));
  EXPECT_EQ(column(2), QStringList({"Linked", "No file", "Page past end", "Linked", "Skipped"}));
  EXPECT_EQ(column(3), QStringList({"Ex. 10.pdf#page=3", "", "Ex. 2.pdf", "Ex. 2.pdf#page=1", ""}));
  EXPECT_EQ(column(4), QStringList({"3", "", "", "1", ""}));
  EXPECT_EQ(column(5), QStringList({"12", "", "5", "5", ""}));
  // A skipped citation says what it cites and why it was skipped.
  EXPECT_EQ(column(6), QStringList({"", "", "", "", "Ex. 9: inside a field code"}));

  EXPECT_EQ(label("count-total"), "5 citations");
  EXPECT_EQ(label("count-linked"), "Linked: 2");
  EXPECT_EQ(label("count-page_past_end"), "Page past end: 1");
  EXPECT_EQ(label("count-no_file"), "No file: 1");
  EXPECT_EQ(label("count-not_in_production"), "Not in production: 0");
  EXPECT_EQ(label("count-skipped"), "Skipped: 1");
  EXPECT_EQ(label("reviewDocument"), "Brief.docx");
  EXPECT_EQ(window->windowTitle(), "Review Links");
  EXPECT_EQ(window->geometry(), review_window_geometry({1920, 1080}));
}

TEST_F(ReviewWindowTest, RowsWithoutALinkStandOutInTheWarningColour) {
  open();
  for (int row = 0; row < table->model()->rowCount(); ++row) {
    const QString outcome = table->model()->index(row, 2).data().toString();
    const bool not_linked = outcome == "No file" || outcome == "Skipped";
    for (int c = 0; c < table->model()->columnCount(); ++c) {
      const QVariant background = table->model()->index(row, c).data(Qt::BackgroundRole);
      if (not_linked) {
        EXPECT_EQ(background.value<QBrush>().color(), not_linked_row_colour()) << outcome.toStdString();
      } else {
        EXPECT_FALSE(background.isValid()) << outcome.toStdString();
      }
    }
  }
  EXPECT_EQ(not_linked_row_colour().hue(), QColor(cosmo::warning).hue());
}

// Everything not plainly linked: no link, a link without its page, or a
// link with a note.
TEST_F(ReviewWindowTest, TheFilterShowsWhatNeedsAttention) {
  run.outcome.citations[3].note = kPageNotUnderstood;
  open();
  AppUnderTest::button(window, "Needs attention")->click();
  EXPECT_EQ(column(1), QStringList({"Ex. 4", "Ex. 2", "Ex. 2 at p. 1", "Ex. 9"}));
  EXPECT_EQ(column(6).at(2), "page not understood");
  AppUnderTest::button(window, "All")->click();
  EXPECT_EQ(column(1).size(), 5);
}

// A range cites the exhibits between its ends without their own text.
TEST_F(ReviewWindowTest, ASkippedRangeMemberShowsItsExhibitAndTheReason) {
  CitationRecord implied = citation("Paragraph 11", "3–5", CitationOutcome::skipped);
  implied.identifier = "4";
  implied.reason = "cited by the range '3–5', which holds no text of its own to link";
  run.outcome.citations = {implied};
  open();
  EXPECT_EQ(column(1), QStringList({"3–5"}));
  EXPECT_EQ(column(6), QStringList({"Ex. 4: cited by the range '3–5', which holds no text of its own to link"}));
}

TEST_F(ReviewWindowTest, SortsNumbersAsNumbersTextsNaturallyAndLocationsInDocumentOrder) {
  open();
  table->sortByColumn(5, Qt::AscendingOrder);
  EXPECT_EQ(column(5), QStringList({"", "", "5", "5", "12"}));
  table->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(column(1), QStringList({"Ex. 2", "Ex. 2 at p. 1", "Ex. 4", "Ex. 9", "Ex. 10"}));
  table->sortByColumn(0, Qt::DescendingOrder);
  EXPECT_EQ(column(0), QStringList({"Footnote 3", "Footnote 1", "Paragraph 10", "Paragraph 10", "Paragraph 2"}));
}

TEST_F(ReviewWindowTest, OpenStartsTheViewerOnTheSelectedFile) {
  open();
  auto* open_button = AppUnderTest::button(window, "Open");
  EXPECT_FALSE(open_button->isEnabled());  // nothing selected
  select_row_with_text("Ex. 4");
  EXPECT_FALSE(open_button->isEnabled());  // no file to open

  select_row_with_text("Ex. 2 at p. 1");
  ASSERT_TRUE(open_button->isEnabled());
  open_button->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toLocalFile(), QString::fromStdString(folder.file("Ex. 2.pdf")));
  EXPECT_EQ(opened[0].fragment(), "page=1");
  EXPECT_TRUE(prompts.messages.empty());
}

// A double click opens the row's file at its page; a file linked without
// its page (past its end) opens at its start.
TEST_F(ReviewWindowTest, DoubleClickingARowOpensItsTargetAtItsPage) {
  open();
  for (const auto& [text, fragment] : {std::pair{"Ex. 10", "page=3"}, std::pair{"Ex. 2", ""}}) {
    select_row_with_text(text);
    emit table->doubleClicked(table->selectionModel()->selectedRows().first());
    ASSERT_FALSE(opened.empty()) << text;
    EXPECT_TRUE(opened.back().isLocalFile());
    EXPECT_EQ(opened.back().fragment().toStdString(), fragment) << text;
  }
  EXPECT_EQ(opened.size(), 2u);
}

TEST(CitationUrl, NamesThePageOfALinkedPdfOnly) {
  CitationRecord record;
  record.outcome = CitationOutcome::linked;
  EXPECT_TRUE(citation_url(record).isEmpty());
  record.file = "/cases/Ex. 5 Letter.pdf";
  record.page = 12;
  EXPECT_EQ(citation_url(record).toString(), "file:///cases/Ex. 5 Letter.pdf#page=12");
  record.file = "/cases/Ex. 6.PDF";
  EXPECT_EQ(citation_url(record).fragment(), "page=12");
  record.file = "/cases/Ex. 7.docx";
  EXPECT_FALSE(citation_url(record).hasFragment());
}

TEST(PageViewer, GivesBrowsersTheUrlThroughTheirDesktopEntry) {
  const QUrl url("file:///cases/Ex.%205.pdf#page=3");
  EXPECT_EQ(entry_command("/usr/bin/firefox %u", url), QStringList({"/usr/bin/firefox", "file:///cases/Ex.%205.pdf#page=3"}));
  EXPECT_EQ(entry_command("chromium --new-window %U %i", url),
            QStringList({"chromium", "--new-window", "file:///cases/Ex.%205.pdf#page=3"}));
  EXPECT_EQ(entry_command("brave-browser", url), QStringList({"brave-browser", "file:///cases/Ex.%205.pdf#page=3"}));
  EXPECT_TRUE(is_web_browser("firefox-esr.desktop"));
  EXPECT_TRUE(is_web_browser("google-chrome.desktop"));
  EXPECT_FALSE(is_web_browser("org.gnome.Evince.desktop"));
  EXPECT_FALSE(is_web_browser(""));
}

TEST_F(ReviewWindowTest, OpenReportsAFileThatIsGoneOrAViewerThatFails) {
  open();
  select_row_with_text("Ex. 10");
  viewer_starts = false;
  AppUnderTest::button(window, "Open")->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Error");
  EXPECT_NE(prompts.messages[0].text.find(folder.file("Ex. 10.pdf")), std::string::npos);

  fs::remove(folder.file("Ex. 10.pdf"));
  AppUnderTest::button(window, "Open")->click();
  EXPECT_EQ(opened.size(), 1u);  // the viewer is not asked for a missing file
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_NE(prompts.messages[1].text.find("no longer exists"), std::string::npos);
}

TEST_F(ReviewWindowTest, SaveAsCsvWritesTheRowsShownForAnyReader) {
  run.outcome.citations.push_back(citation("Row 7", "=HYPERLINK(\"x\"), \"quoted\"\nnext", CitationOutcome::no_file));
  open();
  AppUnderTest::button(window, "Needs attention")->click();
  const std::string csv = folder.file("out/Links.csv");
  fs::create_directories(folder.file("out"));
  prompts.save_file_answers.push_back(csv);

  AppUnderTest::button(window, "Save as CSV")->click();

  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].initial_dir, folder.str());
  EXPECT_EQ(prompts.questions[0].initial_file, "Brief - Citations.csv");
  EXPECT_EQ(prompts.questions[0].default_extension, ".csv");
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
  const nlohmann::json rows = read_csv(csv);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], nlohmann::json({"Location", "Text", "Outcome", "Target", "Page", "Page Count", "File", "Reason"}));
  EXPECT_EQ(rows[1], nlohmann::json({"Paragraph 10", "Ex. 4", "No file", "", "", "", "", ""}));
  EXPECT_EQ(rows[2], nlohmann::json({"Paragraph 10", "Ex. 2", "Page past end", "Ex. 2.pdf", "", "5", folder.file("Ex. 2.pdf"), ""}));
  EXPECT_EQ(rows[3], nlohmann::json({"Footnote 3", "Ex. 9", "Skipped", "", "", "", "", "inside a field code"}));
  // Quotes, commas and line breaks survive; a formula is kept as text.
  EXPECT_EQ(rows[4][1], "'=HYPERLINK(\"x\"), \"quoted\"\nnext");
  EXPECT_NE(window->findChild<QLabel*>("reviewStatus")->text().indexOf("Saved 4 citations"), -1);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("out")), fs::directory_iterator()), 1);
}

TEST_F(ReviewWindowTest, SaveAsCsvReplacesAFileWholeKeepingItsModeAndNeverTheDocument) {
  open();
  const std::string csv = folder.file("Links.csv");
  write_file(csv, "old");
  ASSERT_EQ(::chmod(csv.c_str(), 0640), 0);
  prompts.save_file_answers = {csv, run.document, std::nullopt};

  AppUnderTest::button(window, "Save as CSV")->click();
  EXPECT_EQ(read_csv(csv).size(), 6u);
  struct stat info {};
  ASSERT_EQ(::stat(csv.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  write_file(run.document, "the brief");
  AppUnderTest::button(window, "Save as CSV")->click();
  EXPECT_EQ(read_file(run.document), "the brief");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Error");

  const size_t messages = prompts.messages.size();
  AppUnderTest::button(window, "Save as CSV")->click();  // cancelled
  EXPECT_EQ(prompts.messages.size(), messages);
}

TEST_F(ReviewWindowTest, SaveAsCsvReportsAFolderThatCannotBeWritten) {
  open();
  prompts.save_file_answers.push_back(folder.file("missing/Links.csv"));
  AppUnderTest::button(window, "Save as CSV")->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Error");
  EXPECT_NE(prompts.messages[0].text.find(folder.file("missing/Links.csv")), std::string::npos);
  EXPECT_FALSE(fs::exists(folder.file("missing")));
}

struct CsvFieldCase {
  const char* text;
  const char* field;
};

class CsvFieldTest : public ::testing::TestWithParam<CsvFieldCase> {};

TEST_P(CsvFieldTest, QuotesWhatNeedsIt) { EXPECT_EQ(csv_field(GetParam().text), GetParam().field); }

INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         ::testing::Values(CsvFieldCase{"Ex. 5", "Ex. 5"}, CsvFieldCase{"", ""},
                                           CsvFieldCase{"a,b", "\"a,b\""},
                                           CsvFieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           CsvFieldCase{"two\nlines", "\"two\nlines\""},
                                           CsvFieldCase{"=1+1", "'=1+1"}, CsvFieldCase{"-3", "'-3"},
                                           CsvFieldCase{"@SUM(A1)", "'@SUM(A1)"},
                                           CsvFieldCase{"Exhibit 12A", "Exhibit 12A"}));

}  // namespace
}  // namespace parvello::testing

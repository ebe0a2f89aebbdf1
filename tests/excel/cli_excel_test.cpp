// `parvello-cli excel` as a user runs it: the summary line, the report, the
// default output names beside the input, the PDF, and every refusal before
// anything is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

// Each test gets its own folder holding the sample workbooks and a subfolder ex with five
// exhibits. There is no Ex. 99 among them, which the first test relies on for its unmatched
// citation.
class CliExcelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_workbooks(folder.str());
    folder.mkdir("ex");
    for (const char* name : {"Ex. 5.pdf", "Ex. 6.pdf", "Ex. 7.pdf", "Ex. 8.pdf", "Ex. 12.pdf"}) {
      folder.touch("ex/" + std::string(name));
    }
  }
  // Names at the top level only, sorted because directory_iterator promises no order and the tests
  // compare whole lists.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.str())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder folder;
};

// The one run with a PDF.
TEST_F(CliExcelTest, LinksTheColumnAndWritesWorkbookPdfAndReport) {
  // The example and its page number teach the run how pages are cited: 12 is found in "Ex. 5 at p.
  // 12", and by that pattern "Exhibit 7 at p. 3" gives page 3. No --output is given, so the output
  // names derive from the input's.
  CommandResult result = run_cli({"excel", folder.file("realworld.xlsx"), "--column", "A", "--folder",
                                  folder.file("ex"), "--page-example", "Ex. 5 at p. 12", "--page", "12", "--report",
                                  folder.file("report.json")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string output = folder.file("realworld_with_exhibit_links.xlsx");
  const std::string pdf = folder.file("realworld_with_exhibit_links.pdf");
  // Compared whole, so nothing else may be printed on standard output, even with a PDF and a
  // report written.
  EXPECT_EQ(result.out, "6 links added; 1 citation without a file; output: " + output + "\n");
  EXPECT_TRUE(fs::exists(pdf));

  std::ifstream in(folder.file("report.json"));
  const json report = json::parse(in);
  EXPECT_EQ(report["input"], folder.file("realworld.xlsx"));
  EXPECT_EQ(report["output"], output);
  EXPECT_EQ(report["mode"], "exhibit");
  EXPECT_EQ(report["pdf"], pdf);
  // The PDF must carry as many links as the workbook, six.
  EXPECT_EQ(report["pdf_links"], 6);
  ASSERT_EQ(report["links"].size(), 6u);
  // The target is relative to the workbook's folder, with the page as a fragment; the file is the
  // full path without it. Whole objects are compared, so an extra key would fail the test.
  EXPECT_EQ(report["links"][2], (json{{"location", "Row 4"},
                                      {"text", "Exhibit 7 at p. 3"},
                                      {"target", "ex/Ex. 7.pdf#page=3"},
                                      {"file", folder.file("ex/Ex. 7.pdf")},
                                      {"page", 3}}));
  // A link without a page has the key with a null value. The key must exist, since operator[] on a
  // const json does not add a missing one.
  EXPECT_EQ(report["links"][0]["page"], nullptr);
  ASSERT_FALSE(report["citations"].empty());
  EXPECT_EQ(report["citations"][0]["kind"], "exhibit");
  EXPECT_EQ(report["citations"][0]["text"], "5") << "a cell's record carries the cell's text";
  // "Ex. 99"; the heading word "Exhibit" is no citation.
  ASSERT_EQ(report["unmatched"].size(), 1u);
  EXPECT_EQ(report["unmatched"][0], (json{{"location", "Row 11"}, {"text", "Ex. 99"}}));

  // Only the outputs are new beside the input; the working copy became the output.
  EXPECT_EQ(entries(), (std::vector<std::string>{"ex", "macro.xlsm", "minimal.xlsx", "realworld.xlsx",
                                                 "realworld_with_exhibit_links.pdf",
                                                 "realworld_with_exhibit_links.xlsx", "report.json"}));
  // The link is relative to the output beside the input, and the cell goes on showing its own
  // text, "5".
  EXPECT_EQ(openpyxl_view(output)["sheets"]["Exhibits"]["cells"]["A2"], "=HYPERLINK(\"ex/Ex. 5.pdf\",\"5\")");
}

TEST_F(CliExcelTest, ColumnByLetterOrNumberAndBatesMode) {
  struct Case {
    std::vector<std::string> args;
    std::string summary_start;
  };
  // A Bates file is present, so the zero in the last case comes from the column's text and not
  // from a folder without a match.
  folder.touch("ex/VORNA_000005.pdf");
  // A column may be given as a letter in either case or as a number counted from 1, so "a" and "1"
  // both mean column A.
  const Case cases[] = {
      {{"--column", "a"}, "3 links added; 0 citations without a file"},
      {{"--column", "1"}, "3 links added; 0 citations without a file"},
      // 42 and True are bare guesses that no file bears: no citations.
      {{"--column", "B"}, "0 links added; 0 citations without a file"},
      // No cell of column A cites a Bates number.
      {{"--column", "1", "--bates", "VORNA_", "--hidden-links"}, "0 links added; 0 citations without a file"},
  };
  for (const Case& c : cases) {
    // The folder "out" is not made beforehand, so the command has to make it. All cases write the
    // same output, and --force lets the later ones replace the earlier result.
    std::vector<std::string> args = {"excel", folder.file("minimal.xlsx"), "--folder", folder.file("ex"),
                                     "--output", folder.file("out/linked.xlsx"), "--no-pdf", "--force"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandResult result = run_cli(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr(c.summary_start)) << c.args[1];
  }
  // Without --no-pdf, a PDF named after the output would stand beside it.
  EXPECT_FALSE(fs::exists(folder.file("out/linked.pdf")));
}

TEST_F(CliExcelTest, RefusalsWriteNothing) {
  // The temporary stream closes at the end of this statement, so the text is on disk before any
  // command runs. It is also written before the folder is first listed, or it would count as a new
  // file.
  std::ofstream(folder.file("broken.xlsx")) << "not a workbook";
  struct Case {
    std::vector<std::string> args;
    // 2 goes with options that are wrong as given, such as a blank prefix, a page example without
    // its number, or --pdf with --no-pdf. 1 goes with what is found wrong about files and folders,
    // and with a column such as A1.
    int exit_code;
    std::string message;
  };
  const std::string input = folder.file("minimal.xlsx");
  const std::string ex = folder.file("ex");
  // Each case has one thing wrong, so its message can be tied to it. The long name has 256 letters
  // plus .xlsx, 261 in all, past the 255 that common file systems allow. For the exhibit given as
  // the PDF, --force lifts the first refusal, that the file exists, but not the second, that the
  // document links to it.
  const Case cases[] = {
      {{input, "--column", "A1", "--folder", ex}, 1, "Not a column: A1"},
      {{input, "--column", "A", "--folder", ex, "--bates", " "}, 2, "Please enter a Bates prefix for Bates mode"},
      {{input, "--column", "A", "--folder", ex, "--page-example", "Ex. 5 at p. 12"}, 2,
       "Please enter both exemplary citation and page number for page automation"},
      {{input, "--column", "A", "--folder", ex, "--page-example", "Ex. 5 at p. 12", "--page", "12a"}, 2,
       "Page number must be a valid integer"},
      {{input, "--column", "A", "--folder", ex, "--page-example", "Ex. 5 at p. 12", "--page", "13"}, 2,
       "Could not learn the page-citation style: page 13 does not appear in 'Ex. 5 at p. 12'"},
      {{input, "--column", "A", "--folder", ex, "--bates", "VORNA\xff_"}, 2,
       "The Bates prefix is not valid UTF-8 text"},
      {{input, "--column", "A", "--folder", ex, "--output", input}, 1, "Refusing to overwrite the input file"},
      {{input, "--column", "A", "--folder", ex, "--pdf", folder.file("same"), "--report", folder.file("same")}, 1,
       "cannot be the same file"},
      {{folder.file("broken.xlsx"), "--column", "A", "--folder", ex}, 1,
       "Could not open Excel file: The file is not a valid Office Open XML package"},
      {{folder.file("missing.xlsx"), "--column", "A", "--folder", ex}, 1, "File does not exist"},
      {{ex, "--column", "A", "--folder", ex}, 1, ex + " is a folder"},
      {{input, "--column", "A", "--folder", input}, 1, input + " is not a folder"},
      {{input, "--column", "A", "--folder", ex, "--output", ex}, 1, ex + " is a folder"},
      {{input, "--column", "A", "--folder", ex, "--output", input + "/x.xlsx"}, 1, input + " is not a folder"},
      {{input, "--column", "A", "--folder", ex, "--output", folder.file("out.xlsm")}, 1,
       "The linked workbook must be named .xlsx"},
      {{input, "--column", "A", "--folder", ex, "--output", folder.file(std::string(256, 'x') + ".xlsx")}, 1,
       "the name is too long for the file system"},
      // An exhibit, whether the PDF would replace it by surprise or by --force.
      {{input, "--column", "A", "--folder", ex, "--pdf", folder.file("ex/Ex. 5.pdf")}, 1,
       folder.file("ex/Ex. 5.pdf") + " exists; use --force to replace it"},
      {{input, "--column", "A", "--folder", ex, "--pdf", folder.file("ex/Ex. 5.pdf"), "--force"}, 1,
       "Refusing to overwrite a file the document links to with the PDF: " + folder.file("ex/Ex. 5.pdf")},
      {{input, "--column", "A", "--folder", ex, "--pdf", "x.pdf", "--no-pdf"}, 2, "excludes"},
      {{input, "--folder", ex}, 2, "--column is required"},
  };
  // Listed once for all cases: none may add or remove an entry, so the same list must hold after
  // every run.
  const std::vector<std::string> before = entries();
  for (const Case& c : cases) {
    std::vector<std::string> args = {"excel"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandResult result = run_cli(args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.message;
    EXPECT_THAT(result.err, HasSubstr(c.message));
    // Compared inside the loop, so that a failure names the case that left a file behind.
    EXPECT_EQ(entries(), before) << c.message;
  }
}

}  // namespace
}  // namespace parvello::testing

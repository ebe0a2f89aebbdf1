// parvello-cli word and fix-pdf, run as a user runs them, on documents made
// with python-docx.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/run_command.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/word/docx_brief.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello {
namespace {

using testing::read_file;

using testing::run_cli;
using testing::TempFolder;

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A brief beside an exhibit folder.
struct Case {
  TempFolder folder;
  std::string input;
  Case() {
    folder.mkdir("Exhibits");
    for (const char* name : {"Ex. 5.pdf", "Ex. 7.pdf", "VORNA_000001.pdf", "VORNA_000011.pdf"}) {
      folder.touch(std::string("Exhibits/") + name);
    }
    input = testing::make_docx(folder.file("Brief.docx"),
                               {{"paragraphs", {"See Ex. 5 at p. 12 and Ex. 9.", "Ex. 7; VORNA_000012."}},
                                {"footnotes", {"Accord Ex. 5."}}});
  }
  std::vector<std::string> with(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"word", input, "--folder", folder.file("Exhibits")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST(CliWord, BadSettingsAndPathsStopBeforeAnythingIsWritten) {
  struct Bad {
    std::vector<std::string> extra;
    int exit_code;
    std::string message;
  };
  Case c;
  const std::vector<Bad> cases = {
      {{"--bates", "  "}, 1, "Please enter a Bates prefix for Bates mode"},
      {{"--page-example", "Ex. 5 at p. 12", "--page", "12a"}, 1, "Page number must be a valid integer"},
      {{"--page-example", "Ex. 5 at p. 12"}, 1,
       "Please enter both exemplary citation and page number for page automation"},
      {{"--page", "12"}, 1, "Please enter both exemplary citation and page number for page automation"},
      // An example that teaches no page style stops the run.
      {{"--page-example", "Ex. 5 at p. 12", "--page", "13"}, 1,
       "Could not learn the page-citation style: page 13 does not appear in 'Ex. 5 at p. 12'"},
      {{"--page-example", "Ex. 5 at p. 12", "--page", "0"}, 1, "Could not learn the page-citation style"},
      {{"--page-example", "Ex. 5 at p. 12", "--page", "-12"}, 1, "Could not learn the page-citation style"},
      {{"--page-example", "at p. 3", "--page", "3"}, 1, "Could not learn the page-citation style"},
      {{"--bates", "VORNA\xff_"}, 2, "The Bates prefix is not valid UTF-8 text"},
      {{"--output", c.input}, 1, "Refusing to overwrite the input file with the output: " + c.input},
      {{"--no-pdf", "--report", c.folder.str() + "/./Brief.docx"}, 1,
       "Refusing to overwrite the input file with the report: " + c.input},
      {{"--output", c.folder.file("Out.docx"), "--pdf", c.folder.file("Out.docx")}, 1,
       "The output and the PDF cannot be the same file: " + c.folder.file("Out.docx")},
      {{"--pdf", c.folder.file("Out.pdf"), "--no-pdf"}, 2, "excludes"},
  };
  const std::string input_bytes = read_file(c.input);
  const auto before = entries(c.folder.str());
  for (const Bad& bad : cases) {
    auto result = run_cli(c.with(bad.extra));
    EXPECT_EQ(result.exit_code, bad.exit_code) << bad.message;
    EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
    EXPECT_EQ(entries(c.folder.str()), before) << bad.message;
  }
  auto missing = run_cli({"word", c.folder.file("Gone.docx"), "--folder", c.folder.str()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("File does not exist: " + c.folder.file("Gone.docx")), std::string::npos);
  auto no_folder = run_cli({"word", c.input, "--folder", c.folder.file("Nowhere")});
  EXPECT_EQ(no_folder.exit_code, 1);
  EXPECT_NE(no_folder.err.find("Folder does not exist: " + c.folder.file("Nowhere")), std::string::npos);
  EXPECT_EQ(entries(c.folder.str()), before);
  EXPECT_EQ(read_file(c.input), input_bytes);
}

TEST(CliWord, ExhibitRunWritesOutputAndReport) {
  Case c;
  const std::string input_bytes = read_file(c.input);
  auto result = run_cli(c.with({"--page-example", "Ex. 5 at p. 12", "--page", "12", "--no-pdf", "--report",
                                c.folder.file("report.json")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string output = c.folder.file("Brief_with_links.docx");
  EXPECT_EQ(result.out, "3 links added; 1 citations without a file; output: " + output + "\n");
  // The exhibits are empty files: their pages cannot be checked, and the run says so.
  EXPECT_EQ(result.err.rfind("Warning: Could not read the page count of " + c.folder.file("Exhibits/Ex. 5.pdf"), 0),
            0u)
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;

  json report = json::parse(read_file(c.folder.file("report.json")));
  EXPECT_EQ(report["input"], c.input);
  EXPECT_EQ(report["output"], output);
  EXPECT_EQ(report["mode"], "exhibit");
  EXPECT_EQ(report["links"],
            json::parse(R"([
              {"location": "Paragraph 1", "text": "Ex. 5", "target": "Exhibits/Ex. 5.pdf#page=12",
               "file": ")" + c.folder.file("Exhibits/Ex. 5.pdf") + R"(", "page": 12},
              {"location": "Paragraph 2", "text": "Ex. 7", "target": "Exhibits/Ex. 7.pdf",
               "file": ")" + c.folder.file("Exhibits/Ex. 7.pdf") + R"(", "page": null},
              {"location": "Footnote 1", "text": "Ex. 5", "target": "Exhibits/Ex. 5.pdf",
               "file": ")" + c.folder.file("Exhibits/Ex. 5.pdf") + R"(", "page": null}])"));
  EXPECT_EQ(report["unmatched"], json::parse(R"([{"location": "Paragraph 1", "text": "Ex. 9"}])"));
  EXPECT_TRUE(report["pdf"].is_null());
  EXPECT_TRUE(report["pdf_links"].is_null());

  json dump = testing::dump_docx(output);
  EXPECT_EQ(testing::links_at(dump, "Paragraph 1").size(), 1u);
  EXPECT_EQ(read_file(c.input), input_bytes);
  // The output took the working copy's name, so no other file was left.
  EXPECT_EQ(entries(c.folder.str()), (std::vector<std::string>{"Brief.docx", "Brief_with_links.docx", "Exhibits",
                                                               "report.json"}));

  // A second run: the working copy needs a counter, the output is replaced,
  // and the working copy is gone afterwards.
  auto again = run_cli(c.with({"--no-pdf"}));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(entries(c.folder.str()), (std::vector<std::string>{"Brief.docx", "Brief_with_links.docx", "Exhibits",
                                                               "report.json"}));
}

TEST(CliWord, BatesRunWithHiddenLinksIntoANewFolder) {
  Case c;
  const std::string output = c.folder.file("out/deeper/Linked.docx");
  auto result = run_cli(c.with({"--bates", " VORNA_ ", "--page-example", "Ex. 5 at p. 12", "--page", "12",
                                "--hidden-links", "--output", output, "--no-pdf"}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "1 links added; 0 citations without a file; output: " + output + "\n");
  EXPECT_NE(result.err.find("page citations are not used in Bates mode"), std::string::npos);
  json dump = testing::dump_docx(output);
  auto links = dump["items"][1]["links"];
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["text"], "VORNA_000012");
  EXPECT_EQ(links[0]["target"], "Exhibits/VORNA_000011.pdf#page=2");
  EXPECT_EQ(links[0]["color"], "000000");
  EXPECT_EQ(entries(c.folder.str()), (std::vector<std::string>{"Brief.docx", "Exhibits", "out"}));
}

TEST(CliWord, PdfBesideTheOutput) {
  Case c;
  auto result = run_cli(c.with({"--report", c.folder.file("report.json")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  json report = json::parse(read_file(c.folder.file("report.json")));
  EXPECT_EQ(report["pdf"], c.folder.file("Brief_with_links.pdf"));
  EXPECT_EQ(report["pdf_links"], 3);
  EXPECT_TRUE(fs::exists(c.folder.file("Brief_with_links.pdf")));
}

TEST(CliWord, FailedPdfStillSavesTheWordOutput) {
  Case c;
  // Without LibreOffice on the PATH no export route can work.
  auto result = testing::run_command({"/usr/bin/env", "PATH=/nonexistent", PARVELLO_CLI, "word", c.input,
                                      "--folder", c.folder.file("Exhibits"), "--report", c.folder.file("r.json")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find("Warning: the PDF could not be written"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::exists(c.folder.file("Brief_with_links.docx")));
  EXPECT_FALSE(fs::exists(c.folder.file("Brief_with_links.pdf")));
  EXPECT_TRUE(json::parse(read_file(c.folder.file("r.json")))["pdf"].is_null());
}

TEST(CliFixPdf, RewritesWordStyleLinksAndLeavesOthersAlone) {
  TempFolder folder;
  folder.mkdir("Out");
  const std::string encoded = "file://" + folder.str() + "/Exhibits/Ex.%205.pdf%23page=3";
  struct Fix {
    const char* what;
    std::string bytes;
    int exit_code;
    std::string printed;
    bool unchanged;
  };
  const std::vector<Fix> cases = {
      {"Word-style link", testing::pdf_with_links({encoded}), 0,
       encoded + " -> ../Exhibits/Ex.%205.pdf#page=3", false},
      {"relative link already", testing::pdf_with_links({"../Exhibits/Ex.%205.pdf#page=3"}), 0,
       "No change needed", true},
      {"no links", testing::pdf_with_links({}), 0, "0 links, 0 with an encoded page", true},
      {"not a PDF", "plain text", 1, "", true},
  };
  for (const Fix& fix : cases) {
    SCOPED_TRACE(fix.what);
    std::string pdf = folder.file("Out/Brief.pdf");
    std::ofstream(pdf, std::ios::binary) << fix.bytes;
    auto result = run_cli({"fix-pdf", pdf});
    EXPECT_EQ(result.exit_code, fix.exit_code) << result.err;
    EXPECT_NE(result.out.find(fix.printed), std::string::npos) << result.out;
    EXPECT_EQ(read_file(pdf) == fix.bytes, fix.unchanged);
    EXPECT_EQ(entries(folder.file("Out")), std::vector<std::string>{"Brief.pdf"});
  }
  EXPECT_EQ(run_cli({"fix-pdf", folder.file("Gone.pdf")}).exit_code, 1);
}

}  // namespace
}  // namespace parvello

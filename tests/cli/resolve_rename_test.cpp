/*
 * Runs the `resolve` and `rename` sub-commands as separate processes and checks their exit codes
 * and what they print. A resolve test lays out a temporary folder, passes citations as arguments
 * and reads back one JSON object per citation through `json_lines`. The rename test takes one
 * folder through a JSON preview, a readable preview and a real pass, in that order, because the
 * real pass changes the names the previews report. Exit code 2 stands for a command line that
 * cannot be used, 1 for a failure met while working.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace parvello {
namespace {

using nlohmann::json;
using testing::run_cli;
using testing::TempFolder;

// The result keeps the order of the lines, which the tests match to the order of the citations. A
// line that is not JSON makes `json::parse` throw, which fails the test.
std::vector<json> json_lines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(CliResolve, ExhibitCitationsWithLinksRelativeToTheDocument) {
  TempFolder root;
  root.mkdir("Exhibits");
  root.touch("Exhibits/Ex. 5.pdf");
  root.touch("Exhibits/Ex. 5 Letter.pdf");
  // `Brief.docx` does not exist: links are worked out from its path. The second citation has a
  // no-break space and must find the same files as the first.
  auto result = run_cli({"resolve", "--folder", root.file("Exhibits"), "--document", root.file("Brief.docx"),
                         "Ex. 5", "Ex.\u00a05", "Ex. 9"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto lines = json_lines(result.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["text"], "Ex. 5");
  ASSERT_EQ(lines[0]["matches"].size(), 2u);
  // The letter comes first, as in byte order, where the space after `5` sorts before the full
  // stop.
  EXPECT_EQ(lines[0]["matches"][0]["path"], root.file("Exhibits/Ex. 5 Letter.pdf"));
  EXPECT_EQ(lines[0]["matches"][0]["link"], "Exhibits/Ex. 5 Letter.pdf");
  EXPECT_EQ(lines[0]["matches"][1]["link"], "Exhibits/Ex. 5.pdf");
  EXPECT_EQ(lines[1]["matches"].size(), 2u);
  EXPECT_TRUE(lines[2]["matches"].empty());
}

TEST(CliResolve, LinkRulesWithoutDocumentDifferByLinker) {
  TempFolder root{"Ex. 7.pdf"};
  auto word = run_cli({"resolve", "--folder", root.str(), "Ex. 7"});
  ASSERT_EQ(word.exit_code, 0) << word.err;
  EXPECT_EQ(json_lines(word.out)[0]["matches"][0]["link"], "Ex. 7.pdf");
  // Leading zeros do not count: `007` finds Ex. 7. The Excel link is the full path, where the Word
  // one above is the bare name.
  auto excel = run_cli({"resolve", "--excel", "--folder", root.str(), "007"});
  ASSERT_EQ(excel.exit_code, 0) << excel.err;
  EXPECT_EQ(json_lines(excel.out)[0]["matches"][0]["link"], root.file("Ex. 7.pdf"));
  // A bare number is a citation only for the Excel linker.
  EXPECT_TRUE(json_lines(run_cli({"resolve", "--folder", root.str(), "7"}).out)[0]["matches"].empty());
}

TEST(CliResolve, BatesCitationsCarryPageAndNumber) {
  TempFolder root{"VORNA_000001.pdf", "VORNA_000011.pdf"};
  auto result = run_cli({"resolve", "--bates", "VORNA_", "--folder", root.str(), "--document",
                         root.file("Brief.docx"), "VORNA_000012", "VORNA_000000"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto lines = json_lines(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["matches"][0]["link"], "VORNA_000011.pdf");
  // The file's name gives the number of its first page, so 12 in the file starting at 11 is page
  // 12 - 11 + 1 = 2.
  EXPECT_EQ(lines[0]["matches"][0]["page"], 2);
  EXPECT_EQ(lines[0]["matches"][0]["bates_number"], 12);
  // Number 0 lies before the first file, which starts at 1.
  EXPECT_TRUE(lines[1]["matches"].empty());
}

TEST(CliResolve, EachCitationSaysWhatARunWouldMakeOfIt) {
  TempFolder root;
  // Real PDFs are needed here, as the page count is read from the file.
  testing::write_blank_pdf(root.file("Ex. 5.pdf"), 3);
  root.touch("Ex. 6.docx");
  testing::write_blank_pdf(root.file("VORNA_000001.pdf"), 5);
  auto exhibits = json_lines(run_cli({"resolve", "--folder", root.str(), "Ex. 5", "Ex. 6", "Ex. 9"}).out);
  ASSERT_EQ(exhibits.size(), 3u);
  EXPECT_EQ(exhibits[0]["outcome"], "linked");
  EXPECT_EQ(exhibits[0]["matches"][0]["page_count"], 3);
  EXPECT_EQ(exhibits[1]["outcome"], "linked");
  EXPECT_TRUE(exhibits[1]["matches"][0]["page_count"].is_null()) << "not a PDF";
  EXPECT_EQ(exhibits[2]["outcome"], "no_file");

  // A Bates number past the last page of the production resolves to nothing,
  // as a run would not link it.
  auto bates = json_lines(run_cli({"resolve", "--bates", "VORNA_", "--folder", root.str(), "VORNA_000005",
                                   "VORNA_000006"}).out);
  ASSERT_EQ(bates.size(), 2u);
  EXPECT_EQ(bates[0]["outcome"], "linked");
  EXPECT_EQ(bates[0]["matches"][0]["page_count"], 5);
  // Five pages starting at 1 end at number 5, so 6 would need a sixth page.
  EXPECT_EQ(bates[1]["outcome"], "not_in_production");
  EXPECT_TRUE(bates[1]["matches"].empty());
}

TEST(CliResolve, ErrorsAndUsage) {
  auto missing = run_cli({"resolve", "--folder", "/nonexistent/parvello", "Ex. 5"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("Folder does not exist: /nonexistent/parvello"), std::string::npos);
  EXPECT_EQ(run_cli({"resolve", "Ex. 5"}).exit_code, 2);
  // The byte `\xff` cannot occur in UTF-8. The underscore ends the escape, as it is not a hex
  // digit.
  auto bad_prefix = run_cli({"resolve", "--bates", "VORNA\xff_", "--folder", "/tmp", "VORNA\xff_1"});
  EXPECT_EQ(bad_prefix.exit_code, 2);
  EXPECT_NE(bad_prefix.err.find("The Bates prefix is not valid UTF-8 text"), std::string::npos);
  EXPECT_EQ(run_cli({"frobnicate"}).exit_code, 2);
  EXPECT_EQ(run_cli({"--help"}).exit_code, 0);
}

TEST(CliRename, PreviewThenApply) {
  // Covers a name to change, one already right, and a clash: `Ex 7.pdf` would become `Ex_7.pdf`,
  // which is taken.
  TempFolder root{"Ex. 5 Memo.pdf", "Ex_6.pdf", "Ex 7.pdf", "Ex_7.pdf"};
  auto preview = run_cli({"rename", root.str(), "--json"});
  ASSERT_EQ(preview.exit_code, 0) << preview.err;
  // The explicit `json::array` calls matter: nlohmann reads a braced list of string-led pairs as
  // an object. The three-part failure entry has no such problem.
  json expected = {{"renamed", json::array({json::array({"Ex. 5 Memo.pdf", "Ex_5_Memo.pdf"})})},
                   {"failed", {{"Ex 7.pdf", "Ex_7.pdf", "Target file already exists: Ex_7.pdf"}}},
                   {"unchanged", {"Ex_6.pdf", "Ex_7.pdf"}}};
  EXPECT_EQ(json::parse(preview.out), expected);
  EXPECT_TRUE(std::filesystem::exists(root.file("Ex. 5 Memo.pdf")));

  auto readable = run_cli({"rename", root.str()});
  EXPECT_NE(readable.out.find("'Ex. 5 Memo.pdf' -> 'Ex_5_Memo.pdf'"), std::string::npos);

  auto applied = run_cli({"rename", root.str(), "--apply", "--json"});
  EXPECT_EQ(applied.exit_code, 1);  // the clash is a failure of the real pass
  EXPECT_TRUE(std::filesystem::exists(root.file("Ex_5_Memo.pdf")));
  // The clash does not stop the other rename, and its source keeps its name.
  EXPECT_TRUE(std::filesystem::exists(root.file("Ex 7.pdf")));
}

TEST(CliRename, MissingFolder) {
  auto result = run_cli({"rename", "/nonexistent/parvello"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Folder does not exist: /nonexistent/parvello\n");
}

}  // namespace
}  // namespace parvello

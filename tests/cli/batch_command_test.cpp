// parvello-cli word and excel with several documents in one command: each is
// linked in turn, a failure of one leaves the others linked, and no
// document's output may be another's input or output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/workbook_files.h"
#include "tests/word/docx_brief.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempFolder;

// Every file under `folder`, by its path from there.
std::vector<std::string> files_under(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare against a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Moves on by the length of the match, so overlapping occurrences are not counted. An empty
  // `part` would never end the loop.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Two briefs in different folders, one file that only has a brief's name,
// and the exhibit folder.
struct Batch {
  TempFolder folder;
  std::string first, second, broken;
  Batch() {
    folder.mkdir("Exhibits");
    folder.mkdir("Reply");
    folder.touch("Exhibits/Ex. 5.pdf");
    folder.touch("Exhibits/Ex. 7.pdf");
    // Ex. 9 has no file in the exhibit folder, which gives this brief one link and one unmatched
    // citation. The second brief has files for both of its citations.
    first = testing::make_docx(folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 5 and Ex. 9."}}});
    second = testing::make_docx(folder.file("Reply/Reply.docx"), {{"paragraphs", {"Ex. 7; Ex. 5."}}});
    broken = folder.file("Broken.docx");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // command runs.
    std::ofstream(broken) << "not a zip archive";
  }
  // Inputs come first and `extra` last, so a test can vary the options while the exhibit folder
  // stays the same.
  std::vector<std::string> word(std::vector<std::string> inputs, const std::vector<std::string>& extra) const {
    std::vector<std::string> args = {"word"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--folder", folder.file("Exhibits")});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// What python-docx and Parvello's own check read in a linked document: the
// linked texts; every link must be sound.
std::vector<std::string> linked_texts(const std::string& docx) {
  std::vector<std::string> texts;
  for (const auto& link : testing::links_at(testing::dump_docx(docx), "Paragraph 1")) texts.push_back(link.first);
  auto check = run_cli({"check", docx, "--json"});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // Comparing the check's count with the number of texts ties the two readers together: a broken
  // link, or one outside the first paragraph, makes them differ.
  EXPECT_EQ(json::parse(check.out)["sound"], texts.size()) << docx;
  return texts;
}

TEST(CliBatch, ABrokenDocumentIsReportedAndTheOthersAreLinked) {
  Batch b;
  const std::string first_bytes = read_file(b.first);
  const std::string report_path = b.folder.file("report.json");
  // The broken document stands in the middle, so the test shows both that earlier work survives
  // the failure and that the run goes on after it.
  auto result = run_cli(b.word({b.first, b.broken, b.second}, {"--no-pdf", "--report", report_path}));
  EXPECT_EQ(result.exit_code, 1) << result.err;
  const std::string first_out = b.folder.file("Brief_with_links.docx");
  const std::string second_out = b.folder.file("Reply/Reply_with_links.docx");
  // Compared in full, which pins the singular and plural forms and shows that the failed document
  // has no line of its own on standard output.
  EXPECT_EQ(result.out, "1 link added; 1 citation without a file; output: " + first_out + "\n" +
                            "2 links added; 0 citations without a file; output: " + second_out + "\n" +
                            "2 of 3 documents linked\n");
  // rfind with position 0 tests for a prefix; the reason that follows the colon is left open.
  EXPECT_EQ(result.err.rfind("Could not link " + b.broken + ": Could not open document: ", 0), 0u) << result.err;
  EXPECT_EQ(count_of(result.err, "\n"), 1u) << result.err;

  EXPECT_EQ(linked_texts(first_out), (std::vector<std::string>{"Ex. 5"}));
  EXPECT_EQ(linked_texts(second_out), (std::vector<std::string>{"Ex. 7", "Ex. 5"}));
  // The full list shows that no PDF was made, and that the broken document left neither an output
  // nor a stray temporary file.
  EXPECT_EQ(files_under(b.folder.str()),
            (std::vector<std::string>{"Brief.docx", "Brief_with_links.docx", "Broken.docx", "Exhibits/Ex. 5.pdf",
                                      "Exhibits/Ex. 7.pdf", "Reply/Reply.docx", "Reply/Reply_with_links.docx",
                                      "report.json"}));
  EXPECT_EQ(read_file(b.first), first_bytes);

  // One entry per document, in the command's order, with its error or null.
  const json report = json::parse(read_file(report_path));
  // An ASSERT, because indexing a const JSON array past its end is undefined and the lines below
  // read three entries.
  ASSERT_EQ(report["documents"].size(), 3u);
  const json& linked = report["documents"][0];
  EXPECT_EQ(linked["input"], b.first);
  EXPECT_EQ(linked["output"], first_out);
  EXPECT_TRUE(linked["error"].is_null());
  EXPECT_EQ(linked["links"].size(), 1u);
  EXPECT_EQ(linked["unmatched"], json::parse(R"([{"location": "Paragraph 1", "text": "Ex. 9"}])"));
  const json& failed = report["documents"][1];
  EXPECT_EQ(failed["input"], b.broken);
  EXPECT_EQ(failed["error"].get<std::string>().rfind("Could not open document: ", 0), 0u) << failed;
  // A failed document has no "links" key at all, which tells it apart from a document linked with
  // zero links.
  EXPECT_FALSE(failed.contains("links"));
  EXPECT_EQ(report["documents"][2]["output"], second_out);
  EXPECT_EQ(report["documents"][2]["links"].size(), 2u);
}

// The PDFs are made by one converter for the whole command.
TEST(CliBatch, OutputDirHoldsEveryOutputByItsDefaultName) {
  Batch b;
  // The fixture does not create this folder, so the command has to. Listing it below would throw
  // if it were missing, hence the ASSERT on the exit code first.
  const std::string out = b.folder.file("Linked");
  // Spelled out rather than built with word(), because --verbose goes before the subcommand. It
  // also prints the converter messages counted below.
  auto result = run_cli({"--verbose", "word", b.first, b.second, "--folder", b.folder.file("Exhibits"), "--output-dir",
                         out});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The reply lay in a subfolder, yet its outputs sit directly in the output folder. Without
  // --no-pdf each document also gets a PDF.
  EXPECT_EQ(files_under(out), (std::vector<std::string>{"Brief_with_links.docx", "Brief_with_links.pdf",
                                                        "Reply_with_links.docx", "Reply_with_links.pdf"}));
  // One start against two conversions shows that the second document reused the running converter.
  EXPECT_EQ(count_of(result.out, "Starting the warm converter"), 1u) << result.out;
  EXPECT_EQ(count_of(result.out, "Converted by the warm converter"), 2u) << result.out;
  EXPECT_NE(result.out.find("2 of 2 documents linked\n"), std::string::npos) << result.out;
  EXPECT_EQ(linked_texts(out + "/Reply_with_links.docx"), (std::vector<std::string>{"Ex. 7", "Ex. 5"}));
  // The links are relative to the output's folder, so the PDF's lead there too.
  auto check = run_cli({"check", out + "/Reply_with_links.pdf", "--json"});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // The reply's two citations must both survive conversion as links that resolve from the PDF's
  // place.
  EXPECT_EQ(json::parse(check.out)["sound"], 2);
}

TEST(CliBatch, OptionsNamingOneFileAreUsageErrorsWithSeveralDocuments) {
  struct Refusal {
    std::vector<std::string> extra;
    std::string message;
  };
  Batch b;
  // The first three cases pair a single-file option with two inputs. The last gives two options
  // that exclude each other, and looks for just that word in the message.
  const std::vector<Refusal> cases = {
      {{"--output", b.folder.file("Out.docx")}, "--output names one file; with several documents use --output-dir"},
      {{"--pdf", b.folder.file("Out.pdf")},
       "--pdf names one file; with several documents each PDF is written beside its document"},
      {{"--filing-pdf", b.folder.file("Filing.pdf")},
       "--filing-pdf names one file; it cannot be used with several documents"},
      {{"--output", b.folder.file("Out.docx"), "--output-dir", b.folder.file("Out")}, "excludes"},
  };
  // One batch serves all the cases, since a refused command must write nothing. The comparison
  // covers file names, not contents.
  const auto before = files_under(b.folder.str());
  for (const Refusal& refusal : cases) {
    auto result = run_cli(b.word({b.first, b.second}, refusal.extra));
    // Exit code 2 marks a usage error, as against 1 when a document could not be linked.
    EXPECT_EQ(result.exit_code, 2) << refusal.message;
    EXPECT_NE(result.err.find(refusal.message), std::string::npos) << result.err;
    EXPECT_EQ(files_under(b.folder.str()), before) << refusal.message;
  }
}

// An input is never overwritten, even with --force, and no output replaces
// what an earlier document of the command wrote.
TEST(CliBatch, AnOutputThatIsAnotherDocumentOfTheCommandIsRefused) {
  struct Clash {
    const char* what;
    std::vector<std::string> inputs;  // under the batch's folder
    std::string error;                // of the first document that fails
  };
  // In the first case the earlier document fails, because its output would land on a later input.
  // In the second the first copy is linked and the repeat fails, because its output has already
  // been written.
  const std::vector<Clash> cases = {
      {"an input named as an earlier input's output", {"Brief.docx", "Brief_with_links.docx"},
       "Could not link {dir}/Brief.docx: Refusing to overwrite another document of the command: "
       "{dir}/Brief_with_links.docx"},
      {"the same input twice", {"Brief.docx", "Brief.docx"},
       "Could not link {dir}/Brief.docx: {dir}/Brief_with_links.docx is an output of another document of the command"},
  };
  for (const Clash& clash : cases) {
    SCOPED_TRACE(clash.what);
    // A new batch for each case, because these runs do write files and one case's output would
    // disturb the next.
    Batch b;
    // The file exists in both cases. Where it is not an input, --force lets the first document
    // replace it, so the refusal that follows is about the earlier output and not about an
    // existing file.
    fs::copy_file(b.second, b.folder.file("Brief_with_links.docx"));
    const std::string clashing_bytes = read_file(b.folder.file("Brief_with_links.docx"));
    std::vector<std::string> inputs;
    for (const std::string& name : clash.inputs) inputs.push_back(b.folder.file(name));
    auto result = run_cli(b.word(inputs, {"--no-pdf", "--force"}));
    EXPECT_EQ(result.exit_code, 1);
    std::string error = clash.error;
    // Fills in the temporary folder's path, which is known only at run time; 5 is the length of
    // "{dir}".
    for (std::size_t at; (at = error.find("{dir}")) != std::string::npos;) error.replace(at, 5, b.folder.str());
    EXPECT_NE(result.err.find(error), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("1 of 2 documents linked"), std::string::npos) << result.out;
    // Applies to the first case alone; in the second this file is a legitimate output and its
    // bytes do change.
    if (clash.inputs[1] == "Brief_with_links.docx") {
      EXPECT_EQ(read_file(b.folder.file("Brief_with_links.docx")), clashing_bytes);
      // The clashing input is still linked under its own default name. It is a copy of the reply,
      // so the reply's citations are expected.
      EXPECT_EQ(linked_texts(b.folder.file("Brief_with_links_with_links.docx")),
                (std::vector<std::string>{"Ex. 7", "Ex. 5"}));
    }
  }
}

TEST(CliBatch, WorkbooksAreLinkedInTheSameColumn) {
  Batch b;
  std::vector<std::string> books;
  // Both workbooks have the same file name, so their outputs stay apart only by being written
  // beside their inputs.
  for (const char* name : {"Index.xlsx", "Reply/Index.xlsx"}) {
    books.push_back(b.folder.file(name));
    // Inline strings keep the cell text in the sheet itself. B1 is a heading and B2 the one
    // citation.
    testing::write_package(books.back(), testing::one_sheet_package(
                                             "<sheetData><row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>Exhibit</t>"
                                             "</is></c></row><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>Ex. 7</t>"
                                             "</is></c></row></sheetData>"));
  }
  auto result = run_cli({"excel", books[0], books[1], "--column", "B", "--folder", b.folder.file("Exhibits"),
                         "--no-pdf"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Each links to the exhibit from its own folder.
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {b.folder.file("Index_with_exhibit_links.xlsx"), "=HYPERLINK(\"Exhibits/Ex. 7.pdf\",\"Ex. 7\")"},
      {b.folder.file("Reply/Index_with_exhibit_links.xlsx"), "=HYPERLINK(\"../Exhibits/Ex. 7.pdf\",\"Ex. 7\")"}};
  for (const auto& [linked, formula] : outputs) {
    SCOPED_TRACE(linked);
    const json view = testing::openpyxl_view(linked);
    // The path in the formula depends on the workbook's folder: the one in Reply has to climb a
    // level with "../" to reach the same exhibit.
    EXPECT_EQ(view["sheets"]["Sheet1"]["cells"]["B2"], formula) << view;
    auto check = run_cli({"check", linked, "--json"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    // One sound link means the heading in B1 was not turned into a link.
    EXPECT_EQ(json::parse(check.out)["sound"], 1);
  }
}

}  // namespace
}  // namespace parvello

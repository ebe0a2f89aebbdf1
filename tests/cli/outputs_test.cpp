// parvello-cli word and excel with outputs away from the input: the links of
// each output resolve from where it lies, nothing of the user's is replaced,
// and an output that cannot be written fails the run with the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/link_targets.h"
#include "office/pdf/pdf_links.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/word/docx_brief.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::TempFolder;

// The file a relative link names, read from `folder`; the page fragment and
// the escapes of a URI undone.
fs::path resolved(const std::string& folder, const std::string& link) {
  // The cut at `#` comes before the decoding, so an escaped `%23` stays part of the file name. A
  // link without a fragment is kept whole, since `substr` accepts `npos`. Example:
  // `../Exhibits/Ex.%205.pdf#page=3` gives `../Exhibits/Ex. 5.pdf` under `folder`. An absolute
  // link would replace `folder` altogether, as `operator/` of a path does.
  return fs::path(folder) / percent_decoded(link.substr(0, link.find('#')));
}

// Every link of the PDF: relative, and naming a file that exists from the
// PDF's own folder. The file passes qpdf's check.
void expect_pdf_links_resolve(const std::string& pdf, std::size_t count) {
  // ASSERT returns from this helper alone; the calling test goes on with its next statement.
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_EQ(testing::run_command({"/usr/bin/qpdf", "--check", pdf}).exit_code, 0) << pdf;
  const office::LinkCensus census = office::census_pdf_links(pdf);
  // The count keeps the loop below from passing on a PDF that lost its links.
  EXPECT_EQ(census.uris.size(), count);
  for (const std::string& uri : census.uris) {
    // A `file:` URI holds an absolute path and would break once the folders are moved together.
    EXPECT_EQ(uri.find("file:"), std::string::npos) << uri;
    EXPECT_TRUE(fs::exists(resolved(fs::path(pdf).parent_path(), uri))) << uri << " from " << pdf;
  }
}

// The interpreter must be able to import openpyxl, with which the tests here write and read
// workbooks.
std::string python() { return PARVELLO_SYSTEM_PYTHON; }

// A brief and a workbook beside an exhibit folder.
struct Matter {
  TempFolder folder;
  std::string brief;
  std::string book;
  Matter() {
    folder.mkdir("Exhibits");
    // Both inputs cite Ex. 9, which gets no file here, so runs also meet a citation they cannot
    // link. That leaves 3 links in the brief (Ex. 5 in the text and in the footnote, Ex. 7) and 2
    // in the workbook. Tests below rely on these counts.
    for (const char* name : {"Ex. 5.pdf", "Ex. 7.pdf"}) folder.touch(std::string("Exhibits/") + name);
    brief = testing::make_docx(folder.file("Brief.docx"),
                               {{"paragraphs", {"See Ex. 5 and Ex. 9.", "Ex. 7."}}, {"footnotes", {"Accord Ex. 5."}}});
    book = folder.file("Book.xlsx");
    // Writes a heading and three citations down column A, the column `excel` names. The path
    // travels as an argument, so it needs no quoting inside the script.
    const std::string script = "import openpyxl, sys\n"
                               "wb = openpyxl.Workbook(); ws = wb.active\n"
                               "for v in ['Exhibit', 'Ex. 5', 'Ex. 7', 'Ex. 9']: ws.append([v])\n"
                               "wb.save(sys.argv[1])\n";
    // EXPECT because ASSERT returns a value-less `return` that gtest does not allow in a
    // constructor.
    EXPECT_EQ(testing::run_command({python(), "-c", script, book}).exit_code, 0);
  }
  // The sub-command stays first: the unwritable-PDF test reads it back from element 0 to choose
  // the output's extension.
  std::vector<std::string> word(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"word", brief, "--folder", folder.file("Exhibits")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  std::vector<std::string> excel(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"excel", book, "--column", "A", "--folder", folder.file("Exhibits")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST(CliOutputs, WordLinksResolveFromWhereverTheOutputsAre) {
  Matter m;
  struct Place {
    std::string output;
    std::string pdf;  // "" for the default: beside the output, named after it
    std::string expected_pdf;
  };
  // The first place puts document and PDF at different depths, so one set of relative links cannot
  // serve both: `../Exhibits/` is right from `Filing`, `../../Exhibits/` from `other/deep`. The
  // last puts the document among the exhibits themselves. Apart from `Exhibits`, the folders do
  // not exist until a run makes them.
  const Place places[] = {
      {"Filing/Brief.docx", "other/deep/x.pdf", "other/deep/x.pdf"},
      {"Filing/Deeper/Linked.docx", "", "Filing/Deeper/Linked.pdf"},
      {"Exhibits/Linked.docx", "Brief.pdf", "Brief.pdf"},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.output);
    std::vector<std::string> extra = {"--output", m.folder.file(place.output)};
    // Without `--pdf` the command has to choose the PDF's name itself, which the second place
    // checks.
    if (!place.pdf.empty()) extra.insert(extra.end(), {"--pdf", m.folder.file(place.pdf)});
    auto result = run_cli(m.word(extra));
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const std::string output = m.folder.file(place.output);
    const json dump = testing::dump_docx(output);
    int links = 0;
    for (const auto& item : dump["items"]) {
      for (const auto& link : item["links"]) {
        ++links;
        EXPECT_TRUE(fs::exists(resolved(fs::path(output).parent_path(), link["target"]))) << link;
      }
    }
    // Guards against a document without links, for which the loops above would check nothing.
    EXPECT_EQ(links, 3);
    expect_pdf_links_resolve(m.folder.file(place.expected_pdf), 3);
  }
}

TEST(CliOutputs, ExcelLinksResolveFromWhereverTheOutputsAre) {
  Matter m;
  const std::string output = m.folder.file("Filing/Book.xlsx");
  auto result = run_cli(m.excel({"--output", output, "--pdf", m.folder.file("other/deep/x.pdf")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // openpyxl hands back a formula as its text, so the first argument of HYPERLINK can be cut out
  // with a pattern. The heading and the unmatched Ex. 9 hold no such formula and print nothing.
  const std::string script = "import openpyxl, re, sys\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for c in ws['A']:\n"
                             "    m = re.match(r'=HYPERLINK\\(\"([^\"]*)\"', str(c.value))\n"
                             "    if m: print(m.group(1))\n";
  auto targets = testing::run_command({python(), "-c", script, output});
  ASSERT_EQ(targets.exit_code, 0) << targets.err;
  // The rows keep their order, and the target has a plain space where a URI would have `%20`.
  EXPECT_EQ(targets.out, "../Exhibits/Ex. 5.pdf\n../Exhibits/Ex. 7.pdf\n");
  expect_pdf_links_resolve(m.folder.file("other/deep/x.pdf"), 2);
}

// Nothing of the user's is replaced, whatever the options; each refusal
// names the file and why, and leaves every file as it was.
TEST(CliOutputs, NothingOfTheUsersIsReplaced) {
  Matter m;
  const std::string exhibit = m.folder.file("Exhibits/Ex. 5.pdf");
  // Known contents make any overwriting visible. The temporary stream closes at the end of the
  // statement, so the bytes are on disk before a run starts.
  std::ofstream(exhibit) << "the exhibit";
  std::ofstream(m.folder.file("Earlier.docx")) << "an earlier output";
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  // The first two cases differ by `--force` alone: it lifts the refusal to replace an existing
  // file, but not the one that protects a file the document links to. Two others use a file where
  // a folder is needed, and two a folder where a file is needed.
  const Refusal refusals[] = {
      {m.word({"--pdf", exhibit}), exhibit + " exists; use --force to replace it"},
      {m.word({"--pdf", exhibit, "--force"}),
       "Refusing to overwrite a file the document links to with the PDF: " + exhibit},
      {m.excel({"--pdf", exhibit, "--force"}),
       "Refusing to overwrite a file the document links to with the PDF: " + exhibit},
      {m.word({"--output", m.folder.file("Earlier.docx")}),
       m.folder.file("Earlier.docx") + " exists; use --force to replace it"},
      {m.word({"--output", m.folder.file("Out.docx"), "--pdf", m.folder.file("Out.docx")}),
       "The output and the PDF cannot be the same file: " + m.folder.file("Out.docx")},
      {m.word({"--output", m.folder.file("Exhibits")}), m.folder.file("Exhibits") + " is a folder"},
      {m.word({"--output", m.brief + "/Out.docx"}), m.brief + " is not a folder"},
      {{"word", m.brief, "--folder", m.brief}, m.brief + " is not a folder"},
      {{"word", m.folder.file("Exhibits"), "--folder", m.folder.file("Exhibits")},
       m.folder.file("Exhibits") + " is a folder"},
      {m.excel({"--output", m.folder.file("Out.xlsm")}), "The linked workbook must be named .xlsx"},
  };
  const std::string brief_bytes = read_file(m.brief);
  // The cases share one `Matter`, which works because a refused run leaves nothing behind for the
  // next.
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    auto result = run_cli(refusal.args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(refusal.message), std::string::npos) << result.err;
    EXPECT_EQ(read_file(exhibit), "the exhibit");
    EXPECT_EQ(read_file(m.folder.file("Earlier.docx")), "an earlier output");
    EXPECT_EQ(read_file(m.brief), brief_bytes);
    EXPECT_FALSE(fs::exists(m.folder.file("Out.docx")));
    // The default output name: a run refused because of its PDF must not have written the linked
    // document first.
    EXPECT_FALSE(fs::exists(m.folder.file("Brief_with_links.docx")));
  }
  // With --force an earlier output is replaced.
  auto forced = run_cli(m.word({"--output", m.folder.file("Earlier.docx"), "--no-pdf", "--force"}));
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  // Paragraph 2 cites Ex. 7 alone. Finding its link shows that the plain text written above gave
  // way to a real document.
  EXPECT_EQ(testing::links_at(testing::dump_docx(m.folder.file("Earlier.docx")), "Paragraph 2").size(), 1u);
}

// A PDF that cannot be written fails the run with the reason, and says the
// linked document was kept. (Root writes anywhere, so as root the command
// runs as "nobody".)
TEST(CliOutputs, AnUnwritablePdfFailsTheRunAndKeepsTheDocument) {
  Matter m;
  fs::create_directories(m.folder.file("ro"));
  // The user "nobody" must be able to enter this folder and create `Filing` in it, so that the PDF
  // is the one output that fails.
  fs::permissions(m.folder.str(), fs::perms::all);
  // Reading and entering are allowed but not writing, so creating `x.pdf` here gives "Permission
  // denied".
  fs::permissions(m.folder.file("ro"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  for (const auto& command : {m.word({}), m.excel({})}) {
    const std::string output = m.folder.file("Filing/" + command[0] + (command[0] == "word" ? ".docx" : ".xlsx"));
    std::vector<std::string> argv;
    // Root passes permission checks, so the rights are dropped before the command starts. For
    // another user `argv` begins with the command itself.
    if (geteuid() == 0) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.push_back(PARVELLO_CLI);
    argv.insert(argv.end(), command.begin(), command.end());
    argv.insert(argv.end(), {"--output", output, "--pdf", m.folder.file("ro/x.pdf")});
    auto result = testing::run_command(argv);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    // Compared whole, so an extra warning would fail the test too.
    EXPECT_EQ(result.err, "Could not write PDF " + m.folder.file("ro/x.pdf") + ": Permission denied\n" +
                              "The linked document was kept: " + output + "\n");
    EXPECT_TRUE(fs::exists(output));
    EXPECT_FALSE(fs::exists(m.folder.file("ro/x.pdf")));
  }
}

}  // namespace
}  // namespace parvello

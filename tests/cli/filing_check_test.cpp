// parvello-cli word/excel --filing-pdf and parvello-cli check, run as a user
// runs them: briefs made with python-docx and linked by the command, the
// filing read back by QPDF and `qpdf --check`, and the check on sound and
// broken documents, workbooks and PDFs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/hostile_pdfs.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/workbook_files.h"
#include "tests/word/docx_brief.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::testing {
namespace {

// A brief citing two exhibits of a folder (Ex. 9 has no file).
struct Matter {
  // Declared before the brief, whose path lies in it. Ex. 5 has three pages and Ex. 7 has two; the
  // page arithmetic of the tests below rests on these counts.
  TempFolder folder;
  std::string brief;
  Matter() {
    folder.mkdir("Exhibits");
    write_exhibit_pdf(folder.file("Exhibits/Ex. 5.pdf"), "Ex. 5", {3, {}, false, {}, ""});
    // The bookmark's page counts from 0, so "Signature" is on the second page of Ex. 7.
    write_exhibit_pdf(folder.file("Exhibits/Ex. 7 Letter.pdf"), "Ex. 7", {2, {{"Signature", 1, {}}}, false, {}, ""});
    brief = make_docx(folder.file("Brief.docx"),
                      {{"paragraphs", {"Ex. 7 is the letter; see Ex. 5 at p. 2 and Ex. 9.", "Accord Ex. 5."}}});
  }
  // Builds the arguments of a word run on this brief. The example and its page number show the
  // command how a page is cited, which lets "Ex. 5 at p. 2" link to a page. Options of the single
  // test go at the end, and each call returns a new list, so runs do not affect one another.
  std::vector<std::string> word(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"word", brief, "--folder", folder.file("Exhibits"), "--page-example",
                                     "Ex. 5 at p. 12", "--page", "12"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// Gives the links on the document's own pages as pairs of source and destination page, both
// counted from 0. The last document page is included; links further on belong to the exhibits and
// are passed over, as are links with no destination in the file. Sorting makes the result
// independent of the order in which the links are stored.
std::vector<std::pair<int, int>> internal_links(const FilingView& view, int last_document_page) {
  std::vector<std::pair<int, int>> links;
  for (const LinkView& link : view.links) {
    if (link.page <= last_document_page && link.goes_to) links.emplace_back(link.page, *link.goes_to);
  }
  std::sort(links.begin(), links.end());
  return links;
}

// Ex. 9 is cited but has no file: a sheet stands for it, which makes the
// filing incomplete, and the run says so (exit 3).
TEST(CliFiling, WordRunWritesTheFilingPdfWithSlipSheets) {
  Matter m;
  const std::string filing = m.folder.file("Filing.pdf");
  auto result = run_cli(m.word({"--filing-pdf", filing, "--slip-sheets", "--report", m.folder.file("r.json")}));
  // The filing is written in spite of exit 3, and the rest of the test reads it. Any other code
  // stops the test here.
  ASSERT_EQ(result.exit_code, 3) << result.err;
  // Brief 1; slip 2, Ex. 5 3-5; slip 6, Ex. 7 7-8; the sheet for Ex. 9 9.
  EXPECT_NE(result.out.find("; filing PDF: " + filing + " (9 pages, 3 exhibits, incomplete: 1 left out)"),
            std::string::npos)
      << result.out;
  const std::string warning =
      "filing PDF: Ex. 9: It could not be included: not found in the exhibit folder; a sheet stands for it";
  EXPECT_NE(result.err.find("Warning: " + warning + "\n"), std::string::npos) << result.err;
  EXPECT_EQ(qpdf_check_problems(filing), "");

  const FilingView view = read_filing(filing);
  // A slip sheet carries the exhibit's name alone and the exhibit's pages add their own number, so
  // Ex. 5 takes four labels for its three pages. The sheet for Ex. 9 is labelled like a slip sheet
  // with no pages after it.
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "Ex. 5", "Ex. 5-1", "Ex. 5-2", "Ex. 5-3", "Ex. 7", "Ex. 7-1",
                                                   "Ex. 7-2", "Ex. 9"}));
  // Page numbers given to this helper count from 1, so 9 is the last page; in the view the same
  // page has index 8. The heading is the text up to the first line break.
  const std::string sheet = pdf_page_text(filing, 9);
  EXPECT_EQ(sheet.substr(0, sheet.find('\n')), "EXHIBIT 9 — not found in the exhibit folder");
  // Ex. 7, Ex. 5 at p. 2, Ex. 5.
  EXPECT_EQ(internal_links(view, 0), (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {0, 6}}));
  // One entry for the brief and one for each of the three exhibits. The size is asserted because
  // the lines below index into the list.
  ASSERT_EQ(view.outline.size(), 4u);
  EXPECT_EQ(view.outline[2].title, "Ex. 7 — Letter.pdf");
  // Outline pages count from 0, so 5 is the sixth page, the slip sheet before Ex. 7. The bookmark
  // opens the sheet, whereas the brief's link to Ex. 7 skips it and goes to index 6.
  EXPECT_EQ(view.outline[2].page, 5);
  ASSERT_EQ(view.outline[2].kids.size(), 1u);
  // The exhibit's own bookmark is carried over and shifted: Ex. 7 starts at index 6 and
  // "Signature" was on its page 1 counted from 0, which gives 7.
  EXPECT_EQ(view.outline[2].kids[0].page, 7);
  EXPECT_EQ(view.outline[3].title, "Ex. 9 — not found in the exhibit folder");

  const json report = json::parse(read_file(m.folder.file("r.json")));
  const json& filed = report["filing_pdf"];
  EXPECT_EQ(filed["path"], filing);
  EXPECT_EQ(filed["pages"], 9);
  EXPECT_EQ(filed["size"], fs::file_size(filing));
  // Three of the four citations in the brief become links; the one to Ex. 9 does not, although a
  // sheet stands for it.
  EXPECT_EQ(filed["links"], 3);
  EXPECT_EQ(filed["complete"], false);
  // The report counts pages from 1, unlike the view: Ex. 5 is at 3 to 5 here and at 2 to 4 there.
  // The range covers the exhibit itself, and its slip sheet is given apart.
  EXPECT_EQ(filed["exhibits"][0], json::parse(R"({"title": "Ex. 5", "file": ")" + m.folder.file("Exhibits/Ex. 5.pdf") +
                                              R"(", "included": true, "first_page": 3, "last_page": 5,
                                                 "slip_sheet_page": 2})"));
  EXPECT_EQ(filed["exhibits"][2], json::parse(R"({"title": "Ex. 9", "file": null, "included": false,
                                                 "first_page": 9, "last_page": 9, "slip_sheet_page": null})"));
  // The same fact as the console warning, split into its parts: the console joins "filing PDF",
  // the exhibit's name and the message with colons.
  EXPECT_EQ(filed["problems"], json::parse(R"([{"file": "Ex. 9", "message": "It could not be included: )"
                                           R"(not found in the exhibit folder; a sheet stands for it"}])"));
  EXPECT_EQ(filed["warnings"], json::array());
  // Every warning on the console is in the report.
  EXPECT_NE(std::find(report["warnings"].begin(), report["warnings"].end(), warning), report["warnings"].end())
      << report["warnings"].dump();

  // The filing holds no link that could break: Parvello's own check agrees.
  auto check = run_cli({"check", filing});
  // Being incomplete is no link problem, so the check passes on a filing whose run ended with 3.
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// "Exs. 3–5" links Ex. 3 and Ex. 5; Ex. 4 has no text of its own to carry a
// link, and was left out of the filing without a word. In citation order
// it follows Ex. 3.
TEST(CliFiling, AnExhibitThatARangeOnlyImpliesIsInTheFiling) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  // Ex. 4 alone gets two pages, so its place and its full length both show in the page labels.
  for (int n : {3, 4, 5, 7}) {
    write_exhibit_pdf(folder.file("Exhibits/Ex. " + std::to_string(n) + ".pdf"), "Ex. " + std::to_string(n),
                      {n == 4 ? 2 : 1, {}, false, {}, ""});
  }
  const std::string brief =
      make_docx(folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 7. The invoices are collected at Exs. 3–5."}}});
  const std::string filing = folder.file("Filing.pdf");
  auto result = run_cli({"word", brief, "--folder", folder.file("Exhibits"), "--filing-pdf", filing,
                         "--exhibit-order", "cited", "--report", folder.file("r.json")});
  // Every cited exhibit has a file, so the run ends with 0 and the summary carries no "incomplete"
  // note.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("; filing PDF: " + filing + " (6 pages, 4 exhibits)"), std::string::npos) << result.out;
  const FilingView view = read_filing(filing);
  // There are no slip sheets in this run, so each exhibit begins with its page 1. In citation
  // order the brief is page 1, Ex. 7 page 2, Ex. 3 page 3, Ex. 4 pages 4 and 5, and Ex. 5 page 6.
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "Ex. 7-1", "Ex. 3-1", "Ex. 4-1", "Ex. 4-2", "Ex. 5-1"}));
  const std::string ex4 = pdf_page_text(filing, 4);
  EXPECT_EQ(ex4.substr(0, ex4.find('\n')), "Ex. 4 page 1");
  const json report = json::parse(read_file(folder.file("r.json")));
  EXPECT_EQ(report["filing_pdf"]["complete"], true);
  std::vector<std::string> outcomes;
  for (const json& citation : report["citations"]) outcomes.push_back(citation["outcome"]);
  // The citation of Ex. 4 is skipped as a link, yet the filing counts as complete: what gets a
  // link and what goes into the filing are decided apart.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"linked", "linked", "skipped", "linked"}));
}

TEST(CliFiling, ExcelRunInCitationOrder) {
  Matter m;
  const std::string workbook = m.folder.file("Index.xlsx");
  // Ex. 7 stands above Ex. 5 in the sheet, so citation order differs from the order of the
  // numbers, and the test can tell the two apart.
  write_package(workbook, one_sheet_package("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c></row>"
                                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ex. 7</t></is></c></row>"
                                            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Ex. 5</t></is></c></row>"
                                            "</sheetData>"));
  const std::string filing = m.folder.file("Index filing.pdf");
  auto result = run_cli({"excel", workbook, "--column", "A", "--folder", m.folder.file("Exhibits"), "--filing-pdf",
                         filing, "--exhibit-order", "cited", "--report", m.folder.file("r.json")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(qpdf_check_problems(filing), "");
  const json filed = json::parse(read_file(m.folder.file("r.json")))["filing_pdf"];
  ASSERT_EQ(filed["exhibits"].size(), 2u);
  EXPECT_EQ(filed["exhibits"][0]["title"], "Ex. 7");
  EXPECT_EQ(filed["exhibits"][1]["title"], "Ex. 5");
  // Taken from the report because the number of pages the sheet prints on is up to the export. The
  // expected destinations are worked out from it.
  const int document_pages = filed["document_pages"];
  const FilingView view = read_filing(filing);
  // With pages counted from 0, the first page after the document has the index of the document's
  // page count. Ex. 7 starts there, and its two pages put Ex. 5 two further on; for a one-page
  // document the links go to 1 and 3.
  EXPECT_EQ(internal_links(view, document_pages - 1),
            (std::vector<std::pair<int, int>>{{0, document_pages}, {0, document_pages + 2}}));
}

TEST(CliFiling, RefusedOptionsWriteNothing) {
  Matter m;
  struct Refusal {
    std::vector<std::string> extra;
    int exit_code;
    std::string message;
  };
  // Errors in the options themselves end with 2, while clashes between the paths given end with 1.
  // The message is matched in part, since the wording around it may come from the option parser.
  const std::vector<Refusal> refusals = {
      {{"--filing-pdf", m.folder.file("F.pdf"), "--no-pdf"}, 2, "excludes"},
      {{"--filing-pdf", m.folder.file("F.pdf"), "--exhibit-order", "alphabetical"}, 2, "alphabetical"},
      {{"--filing-pdf", m.folder.file("Out.docx"), "--output", m.folder.file("Out.docx")}, 1,
       "The output and the filing PDF cannot be the same file"},
      {{"--filing-pdf", m.brief}, 1, "Refusing to overwrite the input file with the filing PDF"},
      {{"--filing-pdf", m.folder.file("F.pdf"), "--court", "cal"}, 2, "Unknown court profile 'cal'; known profiles: "},
      {{"--court", "cacd"}, 2, "--court requires --filing-pdf"},
  };
  // The names in the folder are taken once, before the first run, and each refusal is held against
  // that same list, so a file left behind by one shows up at once. A directory is listed in no
  // fixed order, hence the sorting on both sides.
  const auto before = fs::directory_iterator(m.folder.str());
  std::vector<std::string> names_before;
  for (const auto& entry : before) names_before.push_back(entry.path().filename().string());
  std::sort(names_before.begin(), names_before.end());
  for (const Refusal& refusal : refusals) {
    auto result = run_cli(m.word(refusal.extra));
    EXPECT_EQ(result.exit_code, refusal.exit_code) << refusal.message << "\n" << result.err;
    EXPECT_NE(result.err.find(refusal.message), std::string::npos) << result.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m.folder.str())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, names_before) << refusal.message;
  }
}

// Under the Ninth Circuit's 300 pages a volume, a filing of 351 pages is
// two volumes, each with a cover, numbered on; the report lists them and
// the court's own preflight passes on both.
TEST(CliFiling, OverTheCourtsPageCapTheFilingIsWrittenInVolumes) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  // With the one page of the brief, 200 and 150 pages make 351. The brief and Ex. 1 fill 201, and
  // adding Ex. 2 would pass 300, so the second volume starts with Ex. 2.
  write_exhibit_pdf(folder.file("Exhibits/Ex. 1.pdf"), "Ex. 1", {200, {}, false, {}, ""});
  write_exhibit_pdf(folder.file("Exhibits/Ex. 2.pdf"), "Ex. 2", {150, {}, false, {}, ""});
  const std::string brief = make_docx(folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 1 and Ex. 2."}}});
  // The folder "Out" is not made here; the run has to create it.
  const std::string filing = folder.file("Out/Filing.pdf");
  auto result = run_cli({"word", brief, "--folder", folder.file("Exhibits"), "--filing-pdf", filing, "--court",
                         "ca9-er", "--report", folder.file("r.json")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string first = folder.file("Out/Filing - Vol. 1.pdf");
  const std::string second = folder.file("Out/Filing - Vol. 2.pdf");
  // The total of 351 leaves out the two covers: the files themselves have 202 and 151 pages. The
  // line names the first volume, as no file has the name that was asked for.
  EXPECT_NE(result.out.find("; filing PDF: " + first + " (351 pages, 2 exhibits, in 2 volumes)"), std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(filing));
  const json volumes = json::parse(read_file(folder.file("r.json")))["filing_pdf"]["volumes"];
  // The pages of a volume include its cover, but its first and last page count the filing without
  // covers. Volume 1 has 202 pages for filing pages 1 to 201, and volume 2 has 151 for pages 202
  // to 351. Sizes are read from the disk, since they cannot be known beforehand.
  EXPECT_EQ(volumes, json::parse(R"([{"path": ")" + first + R"(", "size": )" + std::to_string(fs::file_size(first)) +
                                 R"(, "pages": 202, "first_page": 1, "last_page": 201},
                                    {"path": ")" + second + R"(", "size": )" + std::to_string(fs::file_size(second)) +
                                 R"(, "pages": 151, "first_page": 202, "last_page": 351}])"));
  for (const std::string& volume : {first, second}) EXPECT_EQ(qpdf_check_problems(volume), "") << volume;
  // Labels do count the covers: volume 1 uses up 202 numbers, so the cover of volume 2 is 203,
  // although its first filing page is listed as 202.
  EXPECT_EQ(read_filing(second).labels.front(), "203");
  EXPECT_EQ(pdf_page_text(second, 1).substr(0, 9), "VOLUME II");
  auto preflight = run_cli({"check", "--court", "ca9-er", first, second});
  EXPECT_EQ(preflight.exit_code, 0) << preflight.out;
}

// Runs the check with JSON output and returns the parsed report. The exit code is expected and not
// asserted, because a fatal assertion can stand only in a function that returns nothing. Output
// that is not JSON makes the parser throw, which fails the calling test.
json check_json(const std::string& file, int expected_exit) {
  auto result = run_cli({"check", file, "--json"});
  EXPECT_EQ(result.exit_code, expected_exit) << result.out << result.err;
  return json::parse(result.out);
}

// Each link's target and the codes of its problems.
std::vector<std::pair<std::string, std::vector<std::string>>> verdicts(const json& report) {
  // Keeps the order of the report, so results can be compared with a list by position. A sound
  // link is one whose list of codes is empty.
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const json& link : report["links"]) {
    std::vector<std::string> codes;
    for (const json& problem : link["problems"]) codes.push_back(problem["code"]);
    out.emplace_back(link["target"], codes);
  }
  return out;
}

using Verdicts = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST(CliCheck, OurOwnOutputsAreSoundUntilAnExhibitGoes) {
  Matter m;
  auto run = run_cli(m.word({"--output", m.folder.file("Linked.docx"), "--pdf", m.folder.file("Linked.pdf")}));
  // Ex. 9 has no file here either, but without a filing to be incomplete the run ends with 0. Its
  // citation stays unlinked, which leaves three links in each output.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* output : {"Linked.docx", "Linked.pdf"}) {
    SCOPED_TRACE(output);
    const json report = check_json(m.folder.file(output), 0);
    EXPECT_EQ(report["with_problems"], 0);
    EXPECT_EQ(report["sound"], 3);
  }
  // Of the three links one goes to Ex. 7 and two to Ex. 5, so removing this file must leave two
  // sound and one broken. The outputs are not touched; the check looks at the disk anew.
  fs::remove(m.folder.file("Exhibits/Ex. 7 Letter.pdf"));
  auto broken = run_cli({"check", m.folder.file("Linked.docx")});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.out.find("problem  Paragraph 1  Exhibits/Ex.%207%20Letter.pdf — the file does not exist"),
            std::string::npos)
      << broken.out;
  EXPECT_NE(broken.out.find("2 sound, 1 with problems"), std::string::npos) << broken.out;
}

TEST(CliCheck, EveryKindOfBrokenLinkInADocumentAWorkbookAndAPdf) {
  TempFolder folder;
  folder.mkdir("Case/Exhibits");
  folder.mkdir("Outside");
  write_exhibit_pdf(folder.file("Case/Exhibits/Ex. 5.pdf"), "Ex. 5", {3, {}, false, {}, ""});
  // The header looks like a PDF but no structure follows, so the file exists and still cannot be
  // read for its pages.
  write_bytes(folder.file("Case/Exhibits/Broken.pdf"), "%PDF-1.4 and nothing else");
  // This folder lies beside "Case", which holds the documents, so they reach it by going up one
  // level.
  write_exhibit_pdf(folder.file("Outside/Ex. 6.pdf"), "Ex. 6", {1, {}, false, {}, ""});
  // A FIFO is never opened: opening one waits for a writer for ever.
  ASSERT_EQ(::mkfifo(folder.file("Case/Exhibits/Pipe.pdf").c_str(), 0600), 0);
  const std::string absolute = folder.file("Case/Exhibits/Ex. 5.pdf");
  // One table serves the document and the workbook, and its order matters: results are compared by
  // position, and a row of the sheet follows from the index. Seven of the ten targets have a
  // problem. The three without one are page 2 of Ex. 5, the file outside the folder and the web
  // address.
  const Verdicts expected = {
      {"Exhibits/Ex. 5.pdf#page=2", {}},
      {"Exhibits/Ex. 5.pdf#page=9", {"page_past_end"}},
      {"Exhibits/Ex. 5.pdf#page=0", {"page_zero"}},
      {"Exhibits/Missing.pdf", {"missing_file"}},
      {"Exhibits/Pipe.pdf#page=1", {"unreadable_file"}},
      {"../Outside/Ex. 6.pdf", {}},  // it exists: sound unless the files must stay in one folder tree
      {absolute, {"absolute"}},
      {"file://" + absolute, {"file_url"}},
      {"Exhibits/Broken.pdf#page=1", {"unreadable_pdf"}},
      {"https://court.example/rules", {}},
  };
  // The index, from 0, of the target outside the folder. It has to follow if entries are added or
  // moved above it.
  const std::size_t kOutside = 5;

  // A document: its relationships hold the targets escaped.
  std::vector<BriefRun> runs;
  for (const auto& [target, codes] : expected) runs.push_back({"link ", target});
  write_brief_docx(folder.file("Case/Brief.docx"), {{runs, 0, false}});
  Verdicts document = verdicts(check_json(folder.file("Case/Brief.docx"), 1));
  ASSERT_EQ(document.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The document escapes a space as "%20", so targets are decoded before they are compared with
    // the table.
    EXPECT_EQ(percent_decoded(document[i].first), expected[i].first);
    EXPECT_EQ(document[i].second, expected[i].second) << expected[i].first;
  }
  auto lines = run_cli({"check", folder.file("Case/Brief.docx")});
  EXPECT_NE(lines.out.find("Exhibits/Pipe.pdf#page=1 — not a regular file\n"), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("Exhibits/Ex.%205.pdf#page=0 — it names page 0, and pages are counted from 1\n"),
            std::string::npos)
      << lines.out;
  // --portable: the file and its targets are to stay in one folder tree.
  const json portable = [&] {
    auto result = run_cli({"check", folder.file("Case/Brief.docx"), "--portable", "--json"});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    return json::parse(result.out);
  }();
  // The target that was sound in the plain check now has this code. Of the ten links, page 2 of
  // Ex. 5 and the web address remain sound, which gives the two subtracted below.
  EXPECT_EQ(verdicts(portable).at(kOutside).second, std::vector<std::string>{"outside_folder"});
  EXPECT_EQ(portable["with_problems"], document.size() - 2);

  // A workbook: HYPERLINK formulas hold them as typed.
  std::string rows;
  // Entry i goes into cell B of row i + 1, so the second entry, page 9 of a three-page PDF, is
  // reported at B2 with a page count of 3.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string formula = "HYPERLINK(\"" + expected[i].first + "\",\"link\")";
    rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"B" + std::to_string(i + 1) + "\" t=\"str\"><f>" +
            formula + "</f><v>link</v></c></row>";
  }
  write_package(folder.file("Case/Index.xlsx"), one_sheet_package("<sheetData>" + rows + "</sheetData>"));
  const json workbook = check_json(folder.file("Case/Index.xlsx"), 1);
  // The formulas keep the targets unescaped, so the whole table can be compared without decoding.
  EXPECT_EQ(verdicts(workbook), expected);
  EXPECT_EQ(workbook["links"][1]["location"], "Sheet1!B2");
  EXPECT_EQ(workbook["links"][1]["page_count"], 3);

  // A PDF: its link annotations, and internal links to pages it has or lacks.
  write_bytes(folder.file("Case/Brief.pdf"),
              pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots ["
                              "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Exhibits/Ex.%205.pdf#page=3) >> >>"
                              "<< /Subtype /Link /Rect [0 0 9 9] /Dest [3 0 R /Fit] >>"
                              "<< /Subtype /Link /Rect [0 0 9 9] /Dest [4 /Fit] >>"
                              "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /Launch /F (Exhibits/Gone.docx) >> >>"
                              "] >>"}));
  const json pdf = check_json(folder.file("Case/Brief.pdf"), 1);
  // An internal link has no file to name, so its target is empty. The first one points at the page
  // object that exists; the other gives a page number, 4, in a document of one page. The launch
  // action is checked like a link to a file.
  EXPECT_EQ(verdicts(pdf), (Verdicts{{"Exhibits/Ex.%205.pdf#page=3", {}},
                                     {"", {}},
                                     {"", {"missing_page"}},
                                     {"Exhibits/Gone.docx", {"missing_file"}}}));
  EXPECT_EQ(pdf["links"][1]["kind"], "internal");
  // The page of an internal link is reported counted from 1.
  EXPECT_EQ(pdf["links"][1]["page"], 1);
}

TEST(CliCheck, FilesItCannotReadOrDoesNotTake) {
  TempFolder folder;
  write_bytes(folder.file("Notes.txt"), "Ex. 5\n");
  auto other_kind = run_cli({"check", folder.file("Notes.txt")});
  // A kind of file the command does not take is a usage error; a missing or unreadable file of a
  // kind it takes is a failure with 1.
  EXPECT_EQ(other_kind.exit_code, 2);
  EXPECT_NE(other_kind.err.find("Not a .docx, .xlsx or PDF file"), std::string::npos);
  auto missing = run_cli({"check", folder.file("Gone.pdf")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("File does not exist"), std::string::npos);
  // The name passes as a document, but the content is no package, so the run fails while reading
  // it.
  write_bytes(folder.file("Fake.docx"), "not a package");
  EXPECT_EQ(run_cli({"check", folder.file("Fake.docx")}).exit_code, 1);
}

// LibreOffice cuts a link target at a double quote, and Calc leaves the "#"
// of a file name unescaped; the exported PDFs are repaired, so that the
// check finds every link sound.
TEST(CliExport, LinksTheExporterGotWrongAreRepaired) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  // Each name holds what one exporter gets wrong. Cut at the quote, the first target would end
  // after "Ex. 15", and an unescaped "#" in the second would make "2.pdf" a fragment. Either way
  // the link would point to a file that does not exist.
  write_exhibit_pdf(folder.file("Exhibits/Ex. 15 \"quoted\" copy.pdf"), "Ex. 15", {2, {}, false, {}, ""});
  write_exhibit_pdf(folder.file("Exhibits/Ex. 9 O'Brien & Sons #2.pdf"), "Ex. 9", {1, {}, false, {}, ""});
  const std::string brief =
      make_docx(folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 15 at p. 2 and Ex. 9.", "Also Ex. 15."}}});
  auto word = run_cli({"word", brief, "--folder", folder.file("Exhibits"), "--page-example", "Ex. 5 at p. 12",
                       "--page", "12", "--pdf", folder.file("Brief.pdf")});
  ASSERT_EQ(word.exit_code, 0) << word.err;
  const json brief_pdf = check_json(folder.file("Brief.pdf"), 0);
  // Ex. 15 is cited twice and Ex. 9 once. The count is checked besides the exit code, because a
  // link lost in the export would not be a problem the check could see.
  EXPECT_EQ(brief_pdf["sound"], 3) << brief_pdf.dump(1);

  const std::string workbook = folder.file("Index.xlsx");
  write_package(workbook, one_sheet_package("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c></row>"
                                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ex. 15</t></is></c></row>"
                                            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Ex. 9</t></is></c></row>"
                                            "</sheetData>"));
  // The workbook is exported as well because the two faults come from different parts of
  // LibreOffice, the escaping of "#" from Calc.
  auto excel = run_cli({"excel", workbook, "--column", "A", "--folder", folder.file("Exhibits"), "--pdf",
                        folder.file("Index.pdf")});
  ASSERT_EQ(excel.exit_code, 0) << excel.err;
  const json index_pdf = check_json(folder.file("Index.pdf"), 0);
  EXPECT_EQ(index_pdf["sound"], 2) << index_pdf.dump(1);
}

// A PDF whose link objects QPDF must drop (nested past its limit) was "0
// links" and success; every command that reads links now says it could not.
TEST(CliCheck, LinksQpdfMustDropAreAnErrorNotZeroLinks) {
  TempFolder folder;
  const std::string path = folder.file("Hostile.pdf");
  // The link annotation is complete and would be an ordinary link, but its extra key holds arrays
  // nested 10000 deep, so the whole object is lost when QPDF reads it.
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
                                    "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Ex.pdf) >> /X " +
                                        std::string(10000, '[') + std::string(10000, ']') + " >>"}));
  // Kept to show that neither command changes the file. This matters for fix-pdf, which must not
  // save a file whose links it could not read.
  const std::string bytes = read_file(path);
  for (const char* command : {"check", "fix-pdf"}) {
    auto result = run_cli({command, path});
    EXPECT_EQ(result.exit_code, 1) << command << ": " << result.out;
    EXPECT_NE(result.err.find("Could not read the links of PDF"), std::string::npos) << command << ": " << result.err;
  }
  EXPECT_EQ(read_file(path), bytes);
}

// D4: outputs saved in a folder of their own link back to the exhibits
// with "../"; every target exists and every page is valid, so every link is
// sound. Only --portable asks that they stay in one folder tree.
TEST(CliCheck, OutputsInAnotherFolderAreSoundUnlessThePortableCheckIsAsked) {
  Matter m;
  m.folder.mkdir("Out");
  auto run = run_cli(m.word({"--output", m.folder.file("Out/Linked.docx"), "--pdf", m.folder.file("Out/Linked.pdf")}));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* output : {"Out/Linked.docx", "Out/Linked.pdf"}) {
    SCOPED_TRACE(output);
    // Exit 0 with three sound links: going up with "../" is no fault in itself.
    const json report = check_json(m.folder.file(output), 0);
    EXPECT_EQ(report["sound"], 3);
    auto portable = run_cli({"check", m.folder.file(output), "--portable", "--json"});
    EXPECT_EQ(portable.exit_code, 1);
    // With the option all three links fail, each for this one reason and no other, as their
    // targets are real files and valid pages.
    for (const auto& [target, codes] : verdicts(json::parse(portable.out))) {
      EXPECT_EQ(codes, std::vector<std::string>{"outside_folder"}) << target;
    }
  }
}

// A minimal .docx whose body is `body`.
std::string write_docx_body(const std::string& path, const std::string& body) {
  // The package has the least a document needs: the content types, the relationship that leads to
  // the main part, and that part. There are no relationships for the document itself, so a link
  // found in it can come only from a field. The body is inserted as it is and must be valid XML;
  // the path is returned so that the call can stand as an argument.
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  write_package(
      path,
      {{"[Content_Types].xml",
        declaration +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>"},
       {"_rels/.rels", declaration +
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml",
        declaration + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
            body + "</w:body></w:document>"}});
  return path;
}

// D3: links kept as HYPERLINK fields were not read at all, so a link to
// page 99 of a 12-page PDF passed.
TEST(CliCheck, HyperlinkFieldsAreLinksToo) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  write_exhibit_pdf(folder.file("Exhibits/Ex. 5.pdf"), "Ex. 5", {12, {}, false, {}, ""});
  // Spaces at the ends are kept, since pieces of text are joined across runs: "Ex. 5 at " and "2"
  // must give "Ex. 5 at 2".
  auto run = [](const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; };
  auto field_char = [](const char* type) { return std::string("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>"; };
  auto instruction = [](const std::string& text) {
    return "<w:r><w:instrText xml:space=\"preserve\">" + text + "</w:instrText></w:r>";
  };
  // The simple field holds its instruction in an attribute, so its quotes are escaped; the complex
  // fields hold theirs as text. In both, the part after \l becomes the fragment, as in "#page=99".
  // The inner PAGE field has its own begin and end, and its end must not close the link around it.
  const std::string body =
      "<w:p>" + run("See ") + "<w:fldSimple w:instr=\" HYPERLINK &quot;Exhibits/Ex. 5.pdf&quot; \\l &quot;page=99&quot; \">" +
      run("Ex. 5 at 99") + "</w:fldSimple></w:p>"
      // A complex field, its instruction in two pieces, a page number field in its text.
      "<w:p>" + field_char("begin") + instruction(" HYPERLINK \"Exhibits/Ex. 5.pdf\" ") + instruction("\\l \"page=2\"") +
      field_char("separate") + run("Ex. 5 at ") + field_char("begin") + instruction(" PAGE ") + field_char("separate") +
      run("2") + field_char("end") + field_char("end") + "</w:p>"
      "<w:p>" + field_char("begin") + instruction("HYPERLINK \"Exhibits/Missing.pdf\"") + field_char("separate") +
      run("Ex. 6") + field_char("end") + "</w:p>"
      // A link to a bookmark of the document itself is not a link to a file.
      "<w:p>" + field_char("begin") + instruction("HYPERLINK \\l \"_Toc1\"") + field_char("separate") + run("above") +
      field_char("end") + "</w:p>";
  const json report = check_json(write_docx_body(folder.file("Brief.docx"), body), 1);
  // Four paragraphs give three links, because the one to a bookmark is left out.
  EXPECT_EQ(verdicts(report), (Verdicts{{"Exhibits/Ex. 5.pdf#page=99", {"page_past_end"}},
                                        {"Exhibits/Ex. 5.pdf#page=2", {}},
                                        {"Exhibits/Missing.pdf", {"missing_file"}}}));
  std::vector<std::string> where;
  for (const json& link : report["links"]) where.push_back(link["location"].get<std::string>() + ": " + link["text"].get<std::string>());
  // The text of a link is what the reader sees: the result of the inner field is part of it, while
  // the instructions are not.
  EXPECT_EQ(where, (std::vector<std::string>{"Paragraph 1: Ex. 5 at 99", "Paragraph 2: Ex. 5 at 2", "Paragraph 3: Ex. 6"}));
  EXPECT_EQ(report["links"][0]["page_count"], 12);
}

// Active content in the file checked and in the PDFs it links to: each
// piece with where it is; the check then fails.
TEST(CliCheck, ActiveContentIsReportedInEveryFileItChecks) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  write_bytes(folder.file("Exhibits/Ex. 3.pdf"), pdf_with_active_content());
  auto pdf = run_cli({"check", folder.file("Exhibits/Ex. 3.pdf"), "--json"});
  EXPECT_EQ(pdf.exit_code, 1);
  const json report = json::parse(pdf.out);
  std::vector<std::string> found;
  for (const json& piece : report["active_content"]) {
    // Content that belongs to no page has null for its page and is shown as "document"; otherwise
    // the page number is turned into text. The comparison below is by order, so the document's
    // pieces must come before those of page 1.
    found.push_back((piece["page"].is_null() ? std::string("document") : "page " + piece["page"].dump()) + ": " +
                    piece["what"].get<std::string>());
  }
  std::vector<std::string> expected;
  for (const std::string& what : kDocumentActiveContent) expected.push_back("document: " + what);
  for (const std::string& what : kPageActiveContent) expected.push_back("page 1: " + what);
  EXPECT_EQ(found, expected);

  // The link itself is sound, and the check still fails for what the linked PDF contains. The
  // summary therefore counts no link problem, and each piece is listed with the path of the PDF it
  // was found in.
  write_brief_docx(folder.file("Brief.docx"), {{{{"Ex. 3", "Exhibits/Ex. 3.pdf"}}, 0, false}});
  auto brief = run_cli({"check", folder.file("Brief.docx")});
  EXPECT_EQ(brief.exit_code, 1) << brief.out;
  EXPECT_NE(brief.out.find("1 sound, 0 with problems\n"), std::string::npos) << brief.out;
  EXPECT_NE(brief.out.find("  active content  page 1 of " + folder.file("Exhibits/Ex. 3.pdf") +
                           " — a link that runs JavaScript\n"),
            std::string::npos)
      << brief.out;
  EXPECT_NE(brief.out.find("12 pieces of active content (a filing PDF leaves them out)\n"), std::string::npos)
      << brief.out;
}

// Counting the pages of a cited exhibit that is a FIFO waited in open() for
// ever; the run now ends, and says why the exhibit has no page count.
TEST(CliWord, AnExhibitThatIsAFifoEndsTheRunWithItsReason) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  // Nobody writes to this pipe, so a plain open for reading would block and the test would hang
  // instead of failing.
  ASSERT_EQ(::mkfifo(folder.file("Exhibits/Ex. 5.pdf").c_str(), 0600), 0);
  const std::string brief = make_docx(folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 5 at p. 2."}}});
  auto result = run_cli({"word", brief, "--folder", folder.file("Exhibits"), "--page-example", "Ex. 5 at p. 12",
                         "--page", "12", "--no-pdf", "--report", folder.file("r.json")});
  // The reason may appear on the console or in the report, so all three texts are searched
  // together. The exit code is left open; what counts is that the run ends and gives the reason.
  const std::string said = result.out + result.err + read_file(folder.file("r.json"));
  EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
}

}  // namespace
}  // namespace parvello::testing

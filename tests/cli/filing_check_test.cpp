// parvello-cli word/excel --filing-pdf and parvello-cli check, run as a user
// runs them: briefs made with python-docx and linked by the command, the
// filing read back by QPDF and `qpdf --check`, and the check on sound and
// broken documents, workbooks and PDFs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/office/pdf/filing_fixtures.h"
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
  TempFolder folder;
  std::string brief;
  Matter() {
    folder.mkdir("Exhibits");
    write_exhibit_pdf(folder.file("Exhibits/Ex. 5.pdf"), "Ex. 5", {3, {}, false, {}, ""});
    write_exhibit_pdf(folder.file("Exhibits/Ex. 7 Letter.pdf"), "Ex. 7", {2, {{"Signature", 1, {}}}, false, {}, ""});
    brief = make_docx(folder.file("Brief.docx"),
                      {{"paragraphs", {"Ex. 7 is the letter; see Ex. 5 at p. 2 and Ex. 9.", "Accord Ex. 5."}}});
  }
  std::vector<std::string> word(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"word", brief, "--folder", folder.file("Exhibits"), "--page-example",
                                     "Ex. 5 at p. 12", "--page", "12"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

std::vector<std::pair<int, int>> internal_links(const FilingView& view, int last_document_page) {
  std::vector<std::pair<int, int>> links;
  for (const LinkView& link : view.links) {
    if (link.page <= last_document_page && link.goes_to) links.emplace_back(link.page, *link.goes_to);
  }
  std::sort(links.begin(), links.end());
  return links;
}

TEST(CliFiling, WordRunWritesTheFilingPdfWithSlipSheets) {
  Matter m;
  const std::string filing = m.folder.file("Filing.pdf");
  auto result = run_cli(m.word({"--filing-pdf", filing, "--slip-sheets", "--report", m.folder.file("r.json")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Brief 1; slip 2, Ex. 5 3-5; slip 6, Ex. 7 7-8.
  EXPECT_NE(result.out.find("; filing PDF: " + filing + " (8 pages, 2 exhibits)"), std::string::npos) << result.out;
  EXPECT_EQ(qpdf_check_problems(filing), "");

  const FilingView view = read_filing(filing);
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "Ex. 5", "Ex. 5-1", "Ex. 5-2", "Ex. 5-3", "Ex. 7", "Ex. 7-1",
                                                   "Ex. 7-2"}));
  // Ex. 7, Ex. 5 at p. 2, Ex. 5.
  EXPECT_EQ(internal_links(view, 0), (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {0, 6}}));
  ASSERT_EQ(view.outline.size(), 3u);
  EXPECT_EQ(view.outline[2].title, "Ex. 7 — Letter.pdf");
  EXPECT_EQ(view.outline[2].page, 5);
  ASSERT_EQ(view.outline[2].kids.size(), 1u);
  EXPECT_EQ(view.outline[2].kids[0].page, 7);

  const json report = json::parse(read_file(m.folder.file("r.json")));
  const json& filed = report["filing_pdf"];
  EXPECT_EQ(filed["path"], filing);
  EXPECT_EQ(filed["pages"], 8);
  EXPECT_EQ(filed["size"], fs::file_size(filing));
  EXPECT_EQ(filed["links"], 3);
  EXPECT_EQ(filed["exhibits"][0], json::parse(R"({"title": "Ex. 5", "file": ")" + m.folder.file("Exhibits/Ex. 5.pdf") +
                                              R"(", "included": true, "first_page": 3, "last_page": 5,
                                                 "slip_sheet_page": 2})"));
  EXPECT_EQ(filed["problems"], json::array());

  // The filing holds no link that could break: Parvello's own check agrees.
  auto check = run_cli({"check", filing});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

TEST(CliFiling, ExcelRunInCitationOrder) {
  Matter m;
  const std::string workbook = m.folder.file("Index.xlsx");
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
  const int document_pages = filed["document_pages"];
  const FilingView view = read_filing(filing);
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
  const std::vector<Refusal> refusals = {
      {{"--filing-pdf", m.folder.file("F.pdf"), "--no-pdf"}, 2, "excludes"},
      {{"--filing-pdf", m.folder.file("F.pdf"), "--exhibit-order", "alphabetical"}, 2, "alphabetical"},
      {{"--filing-pdf", m.folder.file("Out.docx"), "--output", m.folder.file("Out.docx")}, 1,
       "The output and the filing PDF cannot be the same file"},
      {{"--filing-pdf", m.brief}, 1, "Refusing to overwrite the input file with the filing PDF"},
  };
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

json check_json(const std::string& file, int expected_exit) {
  auto result = run_cli({"check", file, "--json"});
  EXPECT_EQ(result.exit_code, expected_exit) << result.out << result.err;
  return json::parse(result.out);
}

// Each link's target and the codes of its problems.
std::vector<std::pair<std::string, std::vector<std::string>>> verdicts(const json& report) {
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
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* output : {"Linked.docx", "Linked.pdf"}) {
    SCOPED_TRACE(output);
    const json report = check_json(m.folder.file(output), 0);
    EXPECT_EQ(report["with_problems"], 0);
    EXPECT_EQ(report["sound"], 3);
  }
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
  write_bytes(folder.file("Case/Exhibits/Broken.pdf"), "%PDF-1.4 and nothing else");
  write_exhibit_pdf(folder.file("Outside/Ex. 6.pdf"), "Ex. 6", {1, {}, false, {}, ""});
  const std::string absolute = folder.file("Case/Exhibits/Ex. 5.pdf");
  const Verdicts expected = {
      {"Exhibits/Ex. 5.pdf#page=2", {}},
      {"Exhibits/Ex. 5.pdf#page=9", {"page_past_end"}},
      {"Exhibits/Missing.pdf", {"missing_file"}},
      {"../Outside/Ex. 6.pdf", {"outside_folder"}},
      {absolute, {"absolute"}},
      {"file://" + absolute, {"file_url"}},
      {"Exhibits/Broken.pdf#page=1", {"unreadable_pdf"}},
      {"https://court.example/rules", {}},
  };

  // A document: its relationships hold the targets escaped.
  std::vector<BriefRun> runs;
  for (const auto& [target, codes] : expected) runs.push_back({"link ", target});
  write_brief_docx(folder.file("Case/Brief.docx"), {{runs, 0, false}});
  Verdicts document = verdicts(check_json(folder.file("Case/Brief.docx"), 1));
  ASSERT_EQ(document.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(percent_decoded(document[i].first), expected[i].first);
    EXPECT_EQ(document[i].second, expected[i].second) << expected[i].first;
  }

  // A workbook: HYPERLINK formulas hold them as typed.
  std::string rows;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string formula = "HYPERLINK(\"" + expected[i].first + "\",\"link\")";
    rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"B" + std::to_string(i + 1) + "\" t=\"str\"><f>" +
            formula + "</f><v>link</v></c></row>";
  }
  write_package(folder.file("Case/Index.xlsx"), one_sheet_package("<sheetData>" + rows + "</sheetData>"));
  const json workbook = check_json(folder.file("Case/Index.xlsx"), 1);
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
  EXPECT_EQ(verdicts(pdf), (Verdicts{{"Exhibits/Ex.%205.pdf#page=3", {}},
                                     {"", {}},
                                     {"", {"missing_page"}},
                                     {"Exhibits/Gone.docx", {"missing_file"}}}));
  EXPECT_EQ(pdf["links"][1]["kind"], "internal");
  EXPECT_EQ(pdf["links"][1]["page"], 1);
}

TEST(CliCheck, FilesItCannotReadOrDoesNotTake) {
  TempFolder folder;
  write_bytes(folder.file("Notes.txt"), "Ex. 5\n");
  auto other_kind = run_cli({"check", folder.file("Notes.txt")});
  EXPECT_EQ(other_kind.exit_code, 2);
  EXPECT_NE(other_kind.err.find("Not a .docx, .xlsx or PDF file"), std::string::npos);
  auto missing = run_cli({"check", folder.file("Gone.pdf")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("File does not exist"), std::string::npos);
  write_bytes(folder.file("Fake.docx"), "not a package");
  EXPECT_EQ(run_cli({"check", folder.file("Fake.docx")}).exit_code, 1);
}

// LibreOffice cuts a link target at a double quote, and Calc leaves the "#"
// of a file name unescaped; the exported PDFs are repaired, so that the
// check finds every link sound.
TEST(CliExport, LinksTheExporterGotWrongAreRepaired) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  write_exhibit_pdf(folder.file("Exhibits/Ex. 15 \"quoted\" copy.pdf"), "Ex. 15", {2, {}, false, {}, ""});
  write_exhibit_pdf(folder.file("Exhibits/Ex. 9 O'Brien & Sons #2.pdf"), "Ex. 9", {1, {}, false, {}, ""});
  const std::string brief =
      make_docx(folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 15 at p. 2 and Ex. 9.", "Also Ex. 15."}}});
  auto word = run_cli({"word", brief, "--folder", folder.file("Exhibits"), "--page-example", "Ex. 5 at p. 12",
                       "--page", "12", "--pdf", folder.file("Brief.pdf")});
  ASSERT_EQ(word.exit_code, 0) << word.err;
  const json brief_pdf = check_json(folder.file("Brief.pdf"), 0);
  EXPECT_EQ(brief_pdf["sound"], 3) << brief_pdf.dump(1);

  const std::string workbook = folder.file("Index.xlsx");
  write_package(workbook, one_sheet_package("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c></row>"
                                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ex. 15</t></is></c></row>"
                                            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Ex. 9</t></is></c></row>"
                                            "</sheetData>"));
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
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
                                    "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Ex.pdf) >> /X " +
                                        std::string(10000, '[') + std::string(10000, ']') + " >>"}));
  const std::string bytes = read_file(path);
  for (const char* command : {"check", "fix-pdf"}) {
    auto result = run_cli({command, path});
    EXPECT_EQ(result.exit_code, 1) << command << ": " << result.out;
    EXPECT_NE(result.err.find("Could not read the links of PDF"), std::string::npos) << command << ": " << result.err;
  }
  EXPECT_EQ(read_file(path), bytes);
}

}  // namespace
}  // namespace parvello::testing

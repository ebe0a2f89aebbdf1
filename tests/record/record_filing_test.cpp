// The record in the filing PDF, as a user gets it from parvello-cli: a brief
// citing the record, linked with --record and --style, its filing read back
// by QPDF, `qpdf --check` and pdftotext; and `parvello-cli check` reading the
// record links of the linked document and its PDF.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/record/record_pdfs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/word/docx_brief.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::testing {
namespace {

// The record index's cache goes to a folder of the test's own.
class CacheHome {
 public:
  explicit CacheHome(const std::string& folder) {
    if (const char* value = ::getenv(kName)) saved_ = value;
    ::setenv(kName, folder.c_str(), 1);
  }
  ~CacheHome() { saved_ ? ::setenv(kName, saved_->c_str(), 1) : ::unsetenv(kName); }
  CacheHome(const CacheHome&) = delete;
  CacheHome& operator=(const CacheHome&) = delete;

 private:
  static constexpr const char* kName = "XDG_CACHE_HOME";
  std::optional<std::string> saved_;
};

// `count` pages numbered by the file's name, each showing the record page it
// is ("Record page 4"), with no stamp.
RecordPdf named_pages(int first, int count) {
  RecordPdf pdf;
  for (int i = 0; i < count; ++i) pdf.pages.push_back({"Record page " + std::to_string(first + i)});
  return pdf;
}

// A brief citing an exhibit and three files of a record of four: two
// numbered by their names' ranges, and a hearing whose pages are stamped
// after a cover that carries a label of its own.
struct RecordMatter {
  TempFolder folder;
  TempFolder cache;
  CacheHome cache_home{cache.str()};
  std::string brief;

  RecordMatter() {
    folder.mkdir("Exhibits");
    folder.mkdir("Record");
    write_exhibit_pdf(folder.file("Exhibits/Ex. 1.pdf"), "Ex. 1", {2, {}, false, {}, ""});
    write_record_pdf(folder.file("Record/ROA.1-3.pdf"), named_pages(1, 3));
    write_record_pdf(folder.file("Record/ROA.4-6.pdf"), named_pages(4, 3));
    write_record_pdf(folder.file("Record/ROA.7-9.pdf"), named_pages(7, 3));
    RecordPdf hearing;
    hearing.pages = {{"Hearing of May 2"}, {"Testimony", "ROA.10"}, {"More testimony", "ROA.11"}};
    hearing.labels = {{0, "Cover", 1, 0}};
    write_record_pdf(folder.file("Record/Hearing.pdf"), hearing);
    brief = make_docx(folder.file("Brief.docx"),
                      {{"paragraphs", {"See Ex. 1 and ROA.5.", "The order is at ROA.2; the hearing at ROA.11."}}});
  }

  CommandResult word(const std::vector<std::string>& extra) const {
    std::vector<std::string> args = {"word", brief, "--folder", folder.file("Exhibits"),
                                     "--record", folder.file("Record"), "--style", "ROA",
                                     "--output", folder.file("Linked.docx"), "--pdf", folder.file("Linked.pdf")};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_cli(args);
  }
};

// The document's links into the filing, (page, target page), from 0.
std::vector<std::pair<int, int>> document_links(const FilingView& view, int document_pages) {
  std::vector<std::pair<int, int>> links;
  for (const LinkView& link : view.links) {
    if (link.page < document_pages && link.goes_to) links.emplace_back(link.page, *link.goes_to);
  }
  std::sort(links.begin(), links.end());
  return links;
}

// Pages: the brief (1), the slip sheet and Ex. 1 (1 + 2), ROA.1-3.pdf (3),
// ROA.4-6.pdf (3), the hearing (3): a record file has no slip sheet.
// ROA.7-9.pdf holds no cited page and stays out.
TEST(RecordFiling, TheFilingHoldsTheCitedRecordFilesLabelledWithTheirRecordNumbers) {
  RecordMatter m;
  const std::string filing = m.folder.file("Filing.pdf");
  auto run = m.word({"--filing-pdf", filing, "--slip-sheets", "--report", m.folder.file("r.json")});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("; filing PDF: " + filing + " (13 pages, 1 exhibit, 3 record files)"), std::string::npos)
      << run.out;
  EXPECT_EQ(qpdf_check_problems(filing), "");

  const json filed = json::parse(read_file(m.folder.file("r.json")))["filing_pdf"];
  ASSERT_EQ(filed["document_pages"], 1);
  EXPECT_EQ(filed["complete"], true);
  EXPECT_EQ(filed["exhibits"].size(), 1u);
  EXPECT_EQ(filed["record_files"],
            json::parse(R"([{"title": "Record: ROA.1-3.pdf", "file": ")" + m.folder.file("Record/ROA.1-3.pdf") +
                        R"(", "included": true, "first_page": 5, "last_page": 7, "slip_sheet_page": null},
                           {"title": "Record: ROA.4-6.pdf", "file": ")" + m.folder.file("Record/ROA.4-6.pdf") +
                        R"(", "included": true, "first_page": 8, "last_page": 10, "slip_sheet_page": null},
                           {"title": "Record: Hearing.pdf", "file": ")" + m.folder.file("Record/Hearing.pdf") +
                        R"(", "included": true, "first_page": 11, "last_page": 13, "slip_sheet_page": null}])"));

  const FilingView view = read_filing(filing);
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "Ex. 1", "Ex. 1-1", "Ex. 1-2", "ROA.1", "ROA.2", "ROA.3",
                                                   "ROA.4", "ROA.5", "ROA.6", "Cover", "ROA.10", "ROA.11"}));
  std::vector<std::pair<std::string, std::optional<int>>> bookmarks;
  for (const OutlineView& bookmark : view.outline) bookmarks.emplace_back(bookmark.title, bookmark.page);
  EXPECT_EQ(bookmarks, (std::vector<std::pair<std::string, std::optional<int>>>{{"Brief", 0},
                                                                                {"Ex. 1 — Ex. 1.pdf", 1},
                                                                                {"Record: ROA.1-3.pdf", 4},
                                                                                {"Record: ROA.4-6.pdf", 7},
                                                                                {"Record: Hearing.pdf", 10}}));
  // Ex. 1, ROA.2, ROA.5, ROA.11: each at its page, which shows it.
  EXPECT_EQ(document_links(view, 1), (std::vector<std::pair<int, int>>{{0, 2}, {0, 5}, {0, 8}, {0, 12}}));
  EXPECT_NE(pdf_page_text(filing, 6).find("Record page 2"), std::string::npos);
  EXPECT_NE(pdf_page_text(filing, 9).find("Record page 5"), std::string::npos);
  EXPECT_NE(pdf_page_text(filing, 13).find("ROA.11"), std::string::npos);
  for (int page = 1; page <= view.pages; ++page) {
    EXPECT_EQ(pdf_page_text(filing, page).find("Record page 7"), std::string::npos) << "page " << page;
  }

  auto check = run_cli({"check", filing});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// Each link's target and the codes of its problems, as `check --json` gives them.
std::vector<std::pair<std::string, std::vector<std::string>>> checked_links(const std::string& file, int exit_code) {
  auto result = run_cli({"check", file, "--json"});
  EXPECT_EQ(result.exit_code, exit_code) << result.out << result.err;
  std::vector<std::pair<std::string, std::vector<std::string>>> links;
  const json report = json::parse(result.out);
  for (const json& link : report["links"]) {
    std::vector<std::string> codes;
    for (const json& problem : link["problems"]) codes.push_back(problem["code"]);
    links.emplace_back(link["target"], codes);
  }
  std::sort(links.begin(), links.end());
  return links;
}

TEST(RecordFiling, CheckReadsTheRecordLinksOfTheLinkedDocumentAndItsPdf) {
  RecordMatter m;
  auto run = m.word({});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  using Checked = std::vector<std::pair<std::string, std::vector<std::string>>>;
  for (const char* output : {"Linked.docx", "Linked.pdf"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(checked_links(m.folder.file(output), 0), (Checked{{"Exhibits/Ex.%201.pdf", {}},
                                                                {"Record/Hearing.pdf#page=3", {}},
                                                                {"Record/ROA.1-3.pdf#page=2", {}},
                                                                {"Record/ROA.4-6.pdf#page=2", {}}}));
  }
  fs::remove(m.folder.file("Record/ROA.4-6.pdf"));
  for (const char* output : {"Linked.docx", "Linked.pdf"}) {
    SCOPED_TRACE(output);
    const Checked links = checked_links(m.folder.file(output), 1);
    ASSERT_EQ(links.size(), 4u);
    const std::pair<std::string, std::vector<std::string>> gone{"Record/ROA.4-6.pdf#page=2", {"missing_file"}};
    EXPECT_EQ(links[3], gone);
  }
}

}  // namespace
}  // namespace parvello::testing

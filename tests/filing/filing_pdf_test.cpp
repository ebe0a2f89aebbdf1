// The filing PDF, built from briefs that LibreOffice exported and exhibits of
// every kind (with bookmarks and links of their own, a text file to
// convert, missing, encrypted, damaged), then read back: each link's target
// page, the bookmarks, the page labels, the sheets, and `qpdf --check`.
// LibreOffice runs once for the suite.
#include "office/files/system_env.h"
#include "filing/filing_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using filing::ExhibitOrder;
using filing::FilingCitation;
using filing::FilingRequest;
using filing::FilingResult;

// The exhibits of the suite: what the brief links, and what is on disk.
const std::vector<std::pair<std::string, std::string>> kExhibitLinks = {
    {"See ", ""},
    {"Ex. 10", "Exhibits/Ex. 10 - Letter.pdf"},
    {", ", ""},
    {"Ex. 2 at 2", "Exhibits/Ex. 2.pdf#page=2"},
    {", ", ""},
    {"Ex. A", "Exhibits/Ex. A.pdf"},
    {" and ", ""},
    {"Ex. 3", "Exhibits/Ex. 3 Notes.txt"},
    {"; the rules", "https://court.example/rules"},
    {" and our notes", "Other/notes.pdf"},
};
// Ex. 7 is never written to disk, Ex. 9 is encrypted and Ex. 8 is damaged, so these links exercise
// the sheets that stand for exhibits. They are cited as 7, 9, 8 so that citation order and number
// order give different filings. Page 9 of Ex. 2 lies past its three pages.
const std::vector<std::pair<std::string, std::string>> kMoreExhibitLinks = {
    {"Ex. 7", "Exhibits/Ex. 7.pdf"},  {", ", ""}, {"Ex. 9", "Exhibits/Ex. 9.pdf"}, {", ", ""},
    {"Ex. 8", "Exhibits/Ex. 8.pdf"},  {", ", ""}, {"Ex. 2 at 9", "Exhibits/Ex. 2.pdf#page=9"},
};
// Page 3 of a production file holds its first number plus two: 000998 gives 001000, 000001 gives
// 000003 and 000010 gives 000012. The last file is cited first, so a filing in citation order
// would differ from one in Bates order.
const std::vector<std::pair<std::string, std::string>> kBatesLinks = {
    {"VORNA_001000", "Production/VORNA_000998.pdf#page=3"}, {" and ", ""},
    {"VORNA_000003", "Production/VORNA_000001.pdf#page=3"}, {" and ", ""},
    {"VORNA_000012", "Production/VORNA_000010.pdf#page=3"},
};

// An empty target marks plain text between links. The same lists feed `citations_of`, which keeps
// the links in the brief and the citations of the request in step.
std::vector<BriefRun> runs(const std::vector<std::pair<std::string, std::string>>& pieces) {
  std::vector<BriefRun> out;
  for (const auto& [text, target] : pieces) out.push_back({text, target});
  return out;
}

class FilingPdf : public ::testing::Test {
 protected:
  // The order matters: `file` needs `folder_`, the briefs are exported into that folder, and
  // `exhibit_request` reads `brief_pdf_`, so the shared filing has to be built last.
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    folder_->mkdir("Exhibits");
    folder_->mkdir("Production");
    // Bookmark pages count from 0 within the exhibit: "Clause 4" at 2 is its third page, which
    // becomes index 4 of the filing after two brief pages. Of the two outside links, the file one
    // must go and the web one must stay.
    write_exhibit_pdf(file("Exhibits/Ex. 2.pdf"), "Ex. 2",
                      {3,
                       {{"Intro", 0, {}}, {"Terms", 1, {{"Clause 4", 2, {}}}}},
                       true,
                       {"file:///srv/elsewhere/Ex. 99.pdf", "https://example.com/source"},
                       ""});
    write_exhibit_pdf(file("Exhibits/Ex. 10 - Letter.pdf"), "Ex. 10", {2, {}, false, {}, ""});
    write_exhibit_pdf(file("Exhibits/Ex. A.pdf"), "Ex. A", {1, {}, false, {}, ""});
    // The last field is a password here, which makes this the encrypted exhibit; the others leave
    // it empty.
    write_exhibit_pdf(file("Exhibits/Ex. 9.pdf"), "Ex. 9", {1, {}, false, {}, "secret"});
    // The header is that of a PDF and what follows is not, so the file has to be parsed before the
    // damage shows.
    write_bytes(file("Exhibits/Ex. 8.pdf"), "%PDF-1.4\nthis is not the rest of a PDF\n");
    write_bytes(file("Exhibits/Ex. 3 Notes.txt"), "Notes taken at the meeting.\n");
    // The page counts fix the Bates ranges: five pages from 000001 end at 000005, four from 000010
    // end at 000013, and four from 000998 end at 001001. The gaps between files show whether
    // numbering restarts with each file.
    write_exhibit_pdf(file("Production/VORNA_000001.pdf"), "VORNA_000001", {5, {}, false, {}, ""});
    write_exhibit_pdf(file("Production/VORNA_000010.pdf"), "VORNA_000010", {4, {}, false, {}, ""});
    write_exhibit_pdf(file("Production/VORNA_000998.pdf"), "VORNA_000998", {4, {}, false, {}, ""});

    // "Argument" is a heading of level 1 and "Facts" one of level 2 that starts a new page. That
    // gives the brief its two pages, puts the second list of links on page 2, and nests one
    // bookmark in the other.
    brief_pdf_ = new std::string(export_with_libreoffice(write_brief_docx(
        file("Brief.docx"), {{{{"Argument", ""}}, 1, false},
                             {runs(kExhibitLinks), 0, false},
                             {{{"Facts", ""}}, 2, true},
                             {runs(kMoreExhibitLinks), 0, false}})));
    bates_pdf_ = new std::string(
        export_with_libreoffice(write_brief_docx(file("Production brief.docx"), {{runs(kBatesLinks), 0, false}})));
    // The filing most tests look at; its text exhibit costs a LibreOffice run.
    filing_ = new FilingResult(built(exhibit_request("Filing.pdf")));
  }
  // Deleting a null pointer does nothing, so this also works when the setup stopped before it had
  // made everything.
  static void TearDownTestSuite() {
    delete filing_;
    delete brief_pdf_;
    delete bates_pdf_;
    delete folder_;
  }

  static std::string file(const std::string& name) { return folder_->file(name); }

  // Turns the links of a brief into the citations of a request, in the same order and with repeats
  // kept: Ex. 2 is cited twice and yields two citations but one exhibit.
  static std::vector<FilingCitation> citations_of(const std::vector<std::pair<std::string, std::string>>& pieces) {
    std::vector<FilingCitation> citations;
    for (const auto& [text, target] : pieces) {
      // The link to Other/notes.pdf stays in the brief without a citation, which is what makes the
      // filing report that it names no exhibit.
      if (target.empty() || target.rfind("https:", 0) == 0 || target.rfind("Other/", 0) == 0) continue;
      // The file loses the page fragment and the target keeps it: "Exhibits/Ex. 2.pdf#page=2"
      // gives the path of Ex. 2.pdf and the target unchanged. Without a fragment `rfind` returns
      // npos, and `substr` then takes the whole string.
      citations.push_back({file(target.substr(0, target.rfind("#page="))), "", target});
    }
    return citations;
  }

  // Leaves the order and the slip sheets at their defaults, for a test to change. The two lists
  // give eight citations of seven exhibits, in the order the brief cites them.
  static FilingRequest exhibit_request(const std::string& output) {
    FilingRequest request;
    request.document_pdf = *brief_pdf_;
    request.document_title = "Brief";
    request.citations = citations_of(kExhibitLinks);
    for (const FilingCitation& citation : citations_of(kMoreExhibitLinks)) request.citations.push_back(citation);
    request.output = file(output);
    request.replace = parvello::Replace::yes;  // each build replaces the last
    return request;
  }

  static FilingResult built(const FilingRequest& request) {
    auto result = filing::build_filing_pdf(office::system_env(), request);
    // Throws because the ASSERT macros of GoogleTest can't be used in a function that returns a
    // value. The checks below are EXPECTs, so a flawed filing is still returned and its details
    // can be compared.
    if (!result.ok()) throw std::runtime_error(result.status().message());
    EXPECT_EQ(qpdf_check_problems(request.output), "");
    // Our own reader finds every link of the filing going somewhere.
    auto links = office::read_pdf_links(request.output);
    EXPECT_TRUE(links.ok()) << links.status().message();
    return std::move(result).value();
  }

  static inline TempFolder* folder_ = nullptr;
  static inline FilingResult* filing_ = nullptr;
  static inline std::string* brief_pdf_ = nullptr;
  static inline std::string* bates_pdf_ = nullptr;
};

// The document's links by the page they go to, page by page.
std::vector<std::pair<int, int>> internal_links(const FilingView& view, int first_page, int last_page) {
  // Pages count from 0 and both ends of the range are included. Web links have no `goes_to` and
  // are passed over. Sorting makes the result independent of the order of annotations, while
  // repeated pairs stay, so a doubled link would show.
  std::vector<std::pair<int, int>> links;
  for (const LinkView& link : view.links) {
    if (link.page >= first_page && link.page <= last_page && link.goes_to) links.emplace_back(link.page, *link.goes_to);
  }
  std::sort(links.begin(), links.end());
  return links;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(FilingPdf, ExhibitsInNumberOrderEachLinkGoingToItsPage) {
  const FilingResult& result = *filing_;
  const FilingView view = read_filing(result.path);
  // The page numbers below assume a brief of two pages, so the test stops here if LibreOffice laid
  // it out otherwise.
  ASSERT_EQ(result.document_pages, 2);
  // Brief 1-2, Ex. 2 3-5, Ex. 3 (converted) 6, Ex. 7 7, Ex. 8 8, Ex. 9 9, Ex. 10 10-11, Ex. A 12.
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "2", "Ex. 2-1", "Ex. 2-2", "Ex. 2-3", "Ex. 3-1", "Ex. 7",
                                                   "Ex. 8", "Ex. 9", "Ex. 10-1", "Ex. 10-2", "Ex. A-1"}));
  EXPECT_EQ(result.page_count, 12);
  EXPECT_EQ(result.size, static_cast<long long>(fs::file_size(result.path)));

  // Page 1 links Ex. 10, Ex. 2 at 2, Ex. A, Ex. 3; page 2 Ex. 7, 9, 8 (the
  // sheets standing for them) and Ex. 2 at 9, past its end: its first page.
  EXPECT_EQ(internal_links(view, 0, 1),
            (std::vector<std::pair<int, int>>{{0, 3}, {0, 5}, {0, 9}, {0, 11}, {1, 2}, {1, 6}, {1, 7}, {1, 8}}));
  // Counts the links of the brief alone; the link inside Ex. 2, checked next, would make nine.
  EXPECT_EQ(result.links_made, 8);
  // The exhibit's own link through a named destination goes to its last page.
  EXPECT_EQ(internal_links(view, 2, 11), (std::vector<std::pair<int, int>>{{2, 4}}));
  // Only web links remain; nothing leads to a file outside the filing.
  std::set<std::string> uris;
  for (const LinkView& link : view.links) {
    EXPECT_EQ(link.other, "") << "page " << link.page;
    if (!link.uri.empty()) uris.insert(link.uri);
  }
  EXPECT_EQ(uris, (std::set<std::string>{"https://court.example/rules", "https://example.com/source"}));

  // The pages in `exhibits` count from 1, unlike those of the view: Ex. 2 starts at 3 here and at
  // index 2 in the links and bookmarks. An exhibit left out still has a page range, that of its
  // sheet.
  ASSERT_EQ(result.exhibits.size(), 7u);
  std::vector<std::tuple<std::string, bool, int, int>> exhibits;
  for (const auto& e : result.exhibits) exhibits.emplace_back(e.title, e.included, e.first_page, e.last_page);
  EXPECT_EQ(exhibits, (std::vector<std::tuple<std::string, bool, int, int>>{{"Ex. 2", true, 3, 5},
                                                                            {"Ex. 3", true, 6, 6},
                                                                            {"Ex. 7", false, 7, 7},
                                                                            {"Ex. 8", false, 8, 8},
                                                                            {"Ex. 9", false, 9, 9},
                                                                            {"Ex. 10", true, 10, 11},
                                                                            {"Ex. A", true, 12, 12}}));
  // A sheet stands for each exhibit left out, saying why and naming its file.
  EXPECT_TRUE(contains(view.contents[6], "(EXHIBIT 7 \x97 the file does not exist)"));
  EXPECT_TRUE(contains(view.contents[6], "(Ex. 7.pdf)"));
  // Byte 0x97 is the em dash in WinAnsiEncoding, and the parentheses delimit a PDF string, so the
  // search matches a whole line of the sheet in the raw page content.
  EXPECT_TRUE(contains(view.contents[7], "(EXHIBIT 8 \x97 the file is damaged)"));
  EXPECT_TRUE(contains(view.contents[8], "password"));

  std::vector<std::string> problems;
  for (const auto& p : result.problems) problems.push_back(fs::path(p.file).filename().string() + ": " + p.message);
  // The file name must open the entry and be followed by a colon, so that a file named inside
  // another's message doesn't count.
  auto mentions = [&](const std::string& file, const std::string& words) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.rfind(file + ": ", 0) == 0 && contains(p, words);
    });
  };
  EXPECT_TRUE(mentions("Ex. 7.pdf", "does not exist"));
  EXPECT_TRUE(mentions("Ex. 8.pdf", "damaged"));
  EXPECT_TRUE(mentions("Ex. 9.pdf", "encrypted"));
  EXPECT_TRUE(mentions("Ex. 2.pdf", "1 of its links led to files outside"));
  EXPECT_TRUE(mentions("Ex. 2.pdf", "Page 9 is cited, but the file has 3 pages"));
  EXPECT_TRUE(mentions("notes.pdf", "names no exhibit of the filing"));
  // Ex. 2.pdf accounts for two of the six. The exact count catches a problem reported twice or one
  // nobody expected, which the searches above would miss.
  EXPECT_EQ(problems.size(), 6u) << ::testing::PrintToString(problems);
}

TEST_F(FilingPdf, BookmarksForTheDocumentAndEachExhibitWithTheirOwnNested) {
  const FilingView view = read_filing(filing_->path);
  // One bookmark for the brief and one for each of the seven exhibits, including the three that a
  // sheet stands for.
  ASSERT_EQ(view.outline.size(), 8u);
  const OutlineView& brief = view.outline[0];
  EXPECT_EQ(brief.title, "Brief");
  EXPECT_EQ(brief.page, 0);
  ASSERT_EQ(brief.kids.size(), 1u);
  EXPECT_EQ(brief.kids[0].title, "Argument");
  ASSERT_EQ(brief.kids[0].kids.size(), 1u);
  EXPECT_EQ(brief.kids[0].kids[0].title, "Facts");
  EXPECT_EQ(brief.kids[0].kids[0].page, 1);

  const OutlineView& ex2 = view.outline[1];
  // The file name follows the exhibit's label, and a label at its start is dropped if a
  // description follows: "Ex. 10 - Letter.pdf" becomes "Letter.pdf". Here nothing but the
  // extension would be left, so the name stays whole.
  EXPECT_EQ(ex2.title, "Ex. 2 — Ex. 2.pdf");
  EXPECT_EQ(ex2.page, 2);
  ASSERT_EQ(ex2.kids.size(), 2u);
  EXPECT_EQ(ex2.kids[0].title, "Intro");
  EXPECT_EQ(ex2.kids[0].page, 2);
  EXPECT_EQ(ex2.kids[1].title, "Terms");
  // The exhibit's own page index is shifted by where it starts: "Terms" at 1 plus 2 gives 3.
  EXPECT_EQ(ex2.kids[1].page, 3);
  ASSERT_EQ(ex2.kids[1].kids.size(), 1u);
  EXPECT_EQ(ex2.kids[1].kids[0].page, 4);

  std::vector<std::pair<std::string, std::optional<int>>> exhibits;
  for (std::size_t i = 2; i < view.outline.size(); ++i) exhibits.emplace_back(view.outline[i].title, view.outline[i].page);
  EXPECT_EQ(exhibits, (std::vector<std::pair<std::string, std::optional<int>>>{{"Ex. 3 — Notes.txt", 5},
                                                                               {"Ex. 7 — Ex. 7.pdf", 6},
                                                                               {"Ex. 8 — Ex. 8.pdf", 7},
                                                                               {"Ex. 9 — Ex. 9.pdf", 8},
                                                                               {"Ex. 10 — Letter.pdf", 9},
                                                                               {"Ex. A — Ex. A.pdf", 11}}));
}

// Without the text exhibit, which costs a LibreOffice run: its link is then
// one to a file outside the filing, and goes.
FilingRequest without_text_exhibit(FilingRequest request) {
  // Works on the copy passed in. Seven citations of six exhibits remain, and the brief keeps its
  // link to the text file.
  std::erase_if(request.citations,
                [](const FilingCitation& citation) { return citation.target.find(".txt") != std::string::npos; });
  return request;
}

TEST_F(FilingPdf, SlipSheetsInCitationOrder) {
  FilingRequest request = without_text_exhibit(exhibit_request("Slips.pdf"));
  request.order = ExhibitOrder::by_citation;
  request.slip_sheets = true;
  const FilingResult result = built(request);
  const FilingView view = read_filing(result.path);
  // Cited first: Ex. 10, Ex. 2, Ex. A, then Ex. 7, 9, 8. A slip sheet before
  // each exhibit included; the sheet of one left out is its only page.
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "2", "Ex. 10", "Ex. 10-1", "Ex. 10-2", "Ex. 2", "Ex. 2-1",
                                                   "Ex. 2-2", "Ex. 2-3", "Ex. A", "Ex. A-1", "Ex. 7", "Ex. 9", "Ex. 8"}));
  EXPECT_TRUE(contains(view.contents[2], "(EXHIBIT 10)"));
  EXPECT_TRUE(contains(view.contents[2], "(Ex. 10 - Letter.pdf)"));
  EXPECT_TRUE(contains(view.contents[9], "(EXHIBIT A)"));
  // Links go to the exhibit's own pages, bookmarks to the slip sheets.
  EXPECT_EQ(internal_links(view, 0, 1),
            (std::vector<std::pair<int, int>>{{0, 3}, {0, 7}, {0, 10}, {1, 6}, {1, 11}, {1, 12}, {1, 13}}));
  std::vector<std::optional<int>> bookmarks;
  for (const OutlineView& item : view.outline) bookmarks.push_back(item.page);
  EXPECT_EQ(bookmarks, (std::vector<std::optional<int>>{0, 2, 5, 9, 11, 12, 13}));
  // Ex. 10 comes first: its slip sheet is page 3, counted from 1, and its own pages start at 4.
  // Index 4 is Ex. 9, which was left out, so its sheet is its first page and no slip sheet is
  // recorded.
  EXPECT_EQ(result.exhibits[0].slip_sheet_page, 3);
  EXPECT_EQ(result.exhibits[0].first_page, 4);
  EXPECT_FALSE(result.exhibits[4].slip_sheet_page.has_value());
}

TEST_F(FilingPdf, BatesProductionsInBatesOrderLabelledByBatesNumber) {
  FilingRequest request;
  request.document_pdf = *bates_pdf_;
  request.citations = citations_of(kBatesLinks);
  request.bates_prefix = "VORNA_";
  request.order = ExhibitOrder::by_citation;  // Bates order regardless
  request.output = file("Production filing.pdf");
  request.replace = parvello::Replace::yes;  // each build replaces the last
  const FilingResult result = built(request);
  const FilingView view = read_filing(result.path);
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "VORNA_000001", "VORNA_000002", "VORNA_000003",
                                                   "VORNA_000004", "VORNA_000005", "VORNA_000010", "VORNA_000011",
                                                   "VORNA_000012", "VORNA_000013", "VORNA_000998", "VORNA_000999",
                                                   "VORNA_001000", "VORNA_001001"}));
  // Each link lands on the third page of its file: the files start at indexes 1, 6 and 10, which
  // gives 3, 8 and 12. The label at index 12 is VORNA_001000, the number cited.
  EXPECT_EQ(internal_links(view, 0, 0), (std::vector<std::pair<int, int>>{{0, 3}, {0, 8}, {0, 12}}));
  // The request sets no title, and the brief's bookmark then reads "Production brief", like its
  // file name.
  std::vector<std::string> titles;
  for (const OutlineView& item : view.outline) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Production brief", "VORNA_000001–VORNA_000005",
                                              "VORNA_000010–VORNA_000013", "VORNA_000998–VORNA_001001"}));
}

TEST_F(FilingPdf, RefusedBeforeAnythingIsWritten) {
  struct Refusal {
    const char* what;
    std::function<void(FilingRequest&)> change;
    Status::Code code;
  };
  // Each change spoils a request that would otherwise succeed. The path with "/./" names Ex. A.pdf
  // in another spelling than its citation does, so comparing the two as plain text would miss the
  // match. As the request allows replacing, an existing output is not in itself the reason for
  // refusal.
  const std::vector<Refusal> refusals = {
      {"the output is the document's PDF", [](FilingRequest& r) { r.output = r.document_pdf; },
       Status::Code::invalid_argument},
      {"the output is an exhibit", [](FilingRequest& r) { r.output = file("Exhibits/./Ex. A.pdf"); },
       Status::Code::invalid_argument},
      {"no document PDF", [](FilingRequest& r) { r.document_pdf = file("Gone.pdf"); }, Status::Code::not_found},
      {"the document's PDF is damaged", [](FilingRequest& r) { r.document_pdf = file("Exhibits/Ex. 8.pdf"); },
       Status::Code::corrupt},
      {"the output's folder does not exist", [](FilingRequest& r) { r.output = file("Nowhere/Filing.pdf"); },
       Status::Code::io_error},
  };
  for (const Refusal& refusal : refusals) {
    FilingRequest request = without_text_exhibit(exhibit_request("Refused.pdf"));
    refusal.change(request);
    // Read after the change, since two of the cases point the output at an input file, whose bytes
    // must survive the refusal.
    const std::string before = read_file(request.output);
    // Called directly because `built` would throw on the failure expected here.
    auto result = filing::build_filing_pdf(office::system_env(), request);
    ASSERT_FALSE(result.ok()) << refusal.what;
    EXPECT_EQ(result.status().code(), refusal.code) << refusal.what << ": " << result.status().message();
    EXPECT_EQ(read_file(request.output), before) << refusal.what;
  }
  // Sweeps the whole suite folder for names that begin with a dot, so leftovers of earlier builds
  // are found as well as those of the refused ones.
  for (const auto& entry : fs::recursive_directory_iterator(folder_->str())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left: " << entry.path();
  }
}

}  // namespace
}  // namespace parvello::testing

// The Word linker end to end on real .docx files, through our own Word
// implementation: a brief made with python-docx is opened through the Word
// adapter and linked, saved and exported to PDF by the run the command line
// and the desktop program share, and python-docx and the PDF census judge
// the result. LibreOffice runs once.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "office/files/system_env.h"
#include "office/pdf/pdf_links.h"
#include "tests/support/linking.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/word/docx_brief.h"
#include "word/docx_linkable.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::testing {
namespace {

// Hands the caller sole ownership: the working copy lives as long as the returned pointer, so a
// test that checks for leftovers must let it go first. The check is an EXPECT because the ASSERT
// macros can only be used in functions that return void.
std::unique_ptr<DocxLinkable> opened(const std::string& path, LinkMode mode) {
  Result<std::unique_ptr<DocxLinkable>> document = DocxLinkable::open(office::system_env(), path, mode);
  EXPECT_TRUE(document.ok()) << document.status().message();
  return std::move(document).value();
}

// Decodes the targets in place and leaves the link texts alone, so expected values can be written
// with plain spaces, as in "Exhibits/Ex. 5.pdf". How a target was escaped in the document is
// therefore not compared.
std::vector<std::pair<std::string, std::string>> decoded_links_at(const json& dump, const std::string& location) {
  auto links = links_at(dump, location);
  for (auto& [text, target] : links) target = percent_decoded(target);
  return links;
}

// The second paragraph splits "Ex. 7" between a bold and an italic run, so the citation is found
// only if runs are read as one text. The explicit json::array calls matter: nlohmann turns a
// braced list whose elements are all pairs starting with a string into an object, so the table row
// of two strings would otherwise become a key and its value.
const json kBrief = {
    {"paragraphs",
     json::array({
         "Under the contract (Ex. 5 at p. 12), the buyer paid; see Ex. 7",
         json::array({json::array({"As “Ex", {{"bold", true}}}), json::array({". 7” shows", {{"italic", true}}})}),
         "The letter—Exhibit\u00a012A—and Ex. 99 are late.",
     })},
    {"table", json::array({json::array({"See Ex. 2.", "no citation"})})},
    {"footnotes", json::array({"Accord Ex. 5, at p. 3."})},
    {"endnotes", json::array({"Ex. 7."})},
};

// One run over the brief, as the command line and the desktop program make
// it: open the document, check the settings, scan, write the Word output and
// the PDF, clean up. ctest runs every test in its own process, so the checks of this run
// (which costs a LibreOffice conversion) share one test.
TEST(DocxEndToEnd, BriefIsLinkedSavedAndExported) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  // The brief also cites Ex. 99, which gets no file here so that one citation stays unmatched.
  for (const char* name : {"Ex. 2.pdf", "Ex. 5.pdf", "Ex. 7.pdf", "Ex. 12A - Letter.pdf"}) {
    folder.touch(std::string("Exhibits/") + name);
  }
  std::string input = make_docx(folder.file("Brief.docx"), kBrief);
  // Bytes and dump are taken before the run, as the baseline for the checks on the untouched input
  // and the unchanged text.
  const std::string input_bytes = read_file(input);
  const json before = dump_docx(input);

  LinkOptions options;
  options.exhibit_folder = folder.file("Exhibits");
  options.page_links = true;
  // The example has no comma, while the footnote says "Ex. 5, at p. 3"; the expected #page=3 below
  // shows that the pattern must cover both forms.
  options.page_example = "Ex. 5 at p. 12";
  options.page_number = "12";
  // Declared outside the block so that the result outlives the document, whose destruction at the
  // closing brace removes the working copy before the folder is listed.
  std::optional<RunResult> result;
  {
    std::unique_ptr<DocxLinkable> document = opened(input, LinkMode::exhibit);
    OutputPaths paths;
    paths.document = folder.file("Linked.docx");
    paths.pdf = folder.file("Linked.pdf");
    result = run(*document, options, paths);
  }
  ASSERT_TRUE(result->outcome.ok()) << result->outcome.status.message();
  // The PDF has a status of its own, because a run can succeed without one, as the Bates test
  // below does.
  ASSERT_TRUE(result->outcome.pdf_output) << result->outcome.pdf_status.message();
  const int count = result->outcome.links();
  std::vector<std::pair<std::string, std::string>> unmatched;
  for (const CitationRecord& record : result->outcome.citations) {
    if (record.outcome == CitationOutcome::no_file) unmatched.emplace_back(record.location, record.text);
  }
  const json after = dump_docx(folder.file("Linked.docx"));

  {
    SCOPED_TRACE("every citation with a file has a link exactly over it");
    using Links = std::vector<std::pair<std::string, std::string>>;
    // The table cells count on as Paragraphs 4 and 5 after the three body paragraphs. A link
    // covers the exhibit name only: the "at p. 12" after it sets the page of the target but stays
    // outside the link text.
    const std::map<std::string, Links> expected = {
        {"Paragraph 1", {{"Ex. 5", "Exhibits/Ex. 5.pdf#page=12"}, {"Ex. 7", "Exhibits/Ex. 7.pdf"}}},
        {"Paragraph 2", {{"Ex. 7", "Exhibits/Ex. 7.pdf"}}},
        {"Paragraph 3", {{"Exhibit\u00a012A", "Exhibits/Ex. 12A - Letter.pdf"}}},
        {"Paragraph 4", {{"Ex. 2", "Exhibits/Ex. 2.pdf"}}},
        {"Paragraph 5", {}},
        {"Footnote 1", {{"Ex. 5", "Exhibits/Ex. 5.pdf#page=3"}}},
        {"Endnote 1", {{"Ex. 7", "Exhibits/Ex. 7.pdf"}}},
    };
    // Two links in Paragraph 1 and one each in Paragraphs 2, 3 and 4, the footnote and the endnote
    // make 7.
    EXPECT_EQ(count, 7);
    for (const auto& [location, links] : expected) {
      EXPECT_EQ(decoded_links_at(after, location), links) << location;
    }
    EXPECT_EQ(unmatched, (std::vector<std::pair<std::string, std::string>>{{"Paragraph 3", "Ex. 99"}}));
  }
  {
    SCOPED_TRACE("the text of every paragraph and note is unchanged");
    // Fatal on a mismatch, since the loop indexes both dumps by the same position.
    ASSERT_EQ(after["items"].size(), before["items"].size());
    for (std::size_t i = 0; i < before["items"].size(); ++i) {
      EXPECT_EQ(after["items"][i]["location"], before["items"][i]["location"]);
      EXPECT_EQ(after["items"][i]["text"], before["items"][i]["text"]);
    }
  }
  {
    SCOPED_TRACE("links are blue, underlined, in the Hyperlink style, with their screen tip");
    for (const auto& item : after["items"]) {
      for (const auto& link : item["links"]) {
        EXPECT_EQ(link["color"], "0000FF") << link;
        EXPECT_EQ(link["underline"], "single") << link;
        EXPECT_EQ(link["style"], "Hyperlink") << link;
      }
    }
    EXPECT_EQ(after["items"][0]["links"][0]["tooltip"], "Link to Ex. 5.pdf page 12");
  }
  {
    SCOPED_TRACE("outputs written, input untouched, working copy gone, no hyperlink base");
    EXPECT_EQ(read_file(input), input_bytes);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder.str())) entries.push_back(entry.path().filename().string());
    // Directory iteration has no set order, hence the sort. The listing does not descend, so
    // Exhibits is one entry.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Brief.docx", "Exhibits", "Linked.docx", "Linked.pdf"}));
    // Word puts a hyperlink base in front of relative targets, so a base left in the document
    // would send these links elsewhere.
    EXPECT_TRUE(after["hyperlink_base"].is_null() || after["hyperlink_base"] == "");
  }
  {
    SCOPED_TRACE("the PDF holds every link with its relative target");
    office::LinkCensus census = office::census_pdf_links(folder.file("Linked.pdf"));
    EXPECT_FALSE(census.needs_fix);
    std::vector<std::string> targets;
    for (const std::string& uri : census.uris) targets.push_back(percent_decoded(uri));
    std::sort(targets.begin(), targets.end());
    // Duplicates are kept: Ex. 7 appears three times, for Paragraph 1, Paragraph 2 and the
    // endnote. The order is by character, which puts "12A" before "2" and page=12 before page=3.
    EXPECT_EQ(targets, (std::vector<std::string>{"Exhibits/Ex. 12A - Letter.pdf", "Exhibits/Ex. 2.pdf",
                                                 "Exhibits/Ex. 5.pdf#page=12", "Exhibits/Ex. 5.pdf#page=3",
                                                 "Exhibits/Ex. 7.pdf", "Exhibits/Ex. 7.pdf", "Exhibits/Ex. 7.pdf"}));
  }
}

// Without the PDF: hidden links in Bates mode, straight to the Word output;
// the working copy goes with the document.
TEST(DocxEndToEnd, HiddenBatesLinksWithPages) {
  // Each name gives the first number of its file, and the page is counted from there: 000012 falls
  // in the file starting at 000011, so its page is 12 - 11 + 1 = 2, while 000003 falls in the one
  // starting at 000001, page 3.
  TempFolder folder({"VORNA_000001.pdf", "VORNA_000011.pdf"});
  std::string input = make_docx(folder.file("Brief.docx"),
                                {{"paragraphs", {"See VORNA_000012 and vorna_000003.", "vorna_000004 alone"}}});
  LinkOptions options;
  options.mode = LinkMode::bates;
  options.bates_prefix = "VORNA_";
  // The exhibits lie in the same folder as the output, so the expected targets are bare file names
  // with no folder in front.
  options.exhibit_folder = folder.str();
  options.hidden_links = true;
  {
    // The block ends the document's life before the check for a leftover copy at the end of the
    // test.
    std::unique_ptr<DocxLinkable> document = opened(input, LinkMode::bates);
    OutputPaths paths;
    paths.document = folder.file("Out.docx");
    const RunResult result = run(*document, options, paths);
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.status.message();
    EXPECT_EQ(result.outcome.links(), 3);
    EXPECT_EQ(result.outcome.document_output, folder.file("Out.docx"));
  }

  json out = dump_docx(folder.file("Out.docx"));
  // The link text keeps the letter case of the brief, while the target takes that of the file
  // name.
  EXPECT_EQ(decoded_links_at(out, "Paragraph 1"),
            (std::vector<std::pair<std::string, std::string>>{{"VORNA_000012", "VORNA_000011.pdf#page=2"},
                                                              {"vorna_000003", "VORNA_000001.pdf#page=3"}}));
  // A paragraph whose only citation is in another letter case than the prefix.
  EXPECT_EQ(decoded_links_at(out, "Paragraph 2"),
            (std::vector<std::pair<std::string, std::string>>{{"vorna_000004", "VORNA_000001.pdf#page=4"}}));
  // Hidden means black and not underlined; a missing underline value passes as well as an explicit
  // "none". Only the two links of the first paragraph are looked at.
  for (const auto& link : out["items"][0]["links"]) {
    EXPECT_EQ(link["color"], "000000");
    EXPECT_TRUE(link["underline"].is_null() || link["underline"] == "none") << link;
  }
  EXPECT_FALSE(fs::exists(folder.file("Brief_with_bates_links.docx")));
}

}  // namespace
}  // namespace parvello::testing

// The scan of a Word document: which citations get a link, where it sits,
// what it points to, what each citation's record says, the progress it
// reports, and how it fails. Each brief is a real .docx opened through the
// Word adapter and scanned by the run's own styles and scan; the links are
// read back from the document once written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "office/files/folder_listings.h"
#include "tests/support/forwarding_document.h"
#include "tests/support/forwarding_env.h"
#include "tests/support/recording_progress.h"
#include "tests/support/test_files.h"
#include "tests/word/docx_brief.h"
#include "tests/word/word_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace parvello::testing {
namespace {

// The records of one outcome, in document order.
std::vector<CitationRecord> records_of(const RunOutcome& outcome, CitationOutcome wanted) {
  std::vector<CitationRecord> records;
  for (const CitationRecord& record : outcome.citations) {
    if (record.outcome == wanted) records.push_back(record);
  }
  return records;
}

// A document that calls `after_link` once a link went in.
class WatchedDocument : public ForwardingDocument {
 public:
  WatchedDocument(LinkableDocument& inner, std::function<void()> after_link)
      : ForwardingDocument(inner), after_link_(std::move(after_link)) {}
  Result<std::string> add_link(const NewLink& link) override {
    Result<std::string> added = ForwardingDocument::add_link(link);
    if (added.ok()) after_link_();
    return added;
  }

 private:
  std::function<void()> after_link_;
};

// The disk, except that no folder can be listed: the exhibit folder is
// there when the settings are checked and cannot be read when the scan
// looks into it.
class UnreadableFolders : public ForwardingEnv {
 public:
  Result<FolderListing> list_folder(const std::string& folder) override {
    return Status::io_error(folder + ": Permission denied");
  }
};

using ScanTest = WordTest;

// Exhibit mode, one paragraph, the folder's files: the links placed, in
// document order.
TEST_F(ScanTest, ExhibitCitationsInAParagraph) {
  struct Case {
    const char* what;
    std::string paragraph;
    std::vector<std::string> files;
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {"plain citation", "See Ex. 5 at 3.", {"Ex. 5.pdf"}, {{"Ex. 5", "Ex. 5.pdf", ""}}},
      // Every form the patterns accept is scanned, whatever else the paragraph holds.
      {"lower case only", "see ex. 5 here", {"Ex. 5.pdf"}, {{"ex. 5", "Ex. 5.pdf", ""}}},
      {"Ex 7 only", "see Ex 7 here", {"Ex. 7.pdf"}, {{"Ex 7", "Ex. 7.pdf", ""}}},
      {"Ex_7 only", "see Ex_7 here", {"Ex. 7.pdf"}, {{"Ex_7", "Ex. 7.pdf", ""}}},
      {"capitals only", "see EXHIBIT 7 here", {"Ex. 7.pdf"}, {{"EXHIBIT 7", "Ex. 7.pdf", ""}}},
      {"other forms in one paragraph", "ex. 5, Ex 7, Ex_8 and Ex. 9",
       {"Ex. 5.pdf", "Ex. 7.pdf", "Ex. 8.pdf", "Ex. 9.pdf"},
       {{"ex. 5", "Ex. 5.pdf", ""}, {"Ex 7", "Ex. 7.pdf", ""}, {"Ex_8", "Ex. 8.pdf", ""}, {"Ex. 9", "Ex. 9.pdf", ""}}},
      {"same exhibit twice", "Ex. 5 and again Ex. 5.", {"Ex. 5.pdf"},
       {{"Ex. 5", "Ex. 5.pdf", ""}, {"Ex. 5", "Ex. 5.pdf", ""}}},
      {"no file, no link", "See Ex. 6.", {"Ex. 5.pdf"}, {}},
      {"a lead inside a word is no citation", "Index. 5, Apex 5 Holdings, Tex 5, the Exhibition",
       {"Ex. 5.pdf", "Ex. i.pdf"}, {}},
      {"an identifier cut out of a word is none", "Ex. 5and Ex. 12AB", {"Ex. 5a.pdf", "Ex. 12A.pdf"}, {}},
      {"the s of a plural is no identifier", "Exhibits 5", {"Ex. s.pdf", "Ex. 5.pdf"},
       {{"Exhibits 5", "Ex. 5.pdf", ""}}},
      {"a list: each member over its own text", "Exhibits 3, 4, and 7.", {"Ex. 3.pdf", "Ex. 4.pdf", "Ex. 7.pdf"},
       {{"Exhibits 3", "Ex. 3.pdf", ""}, {"4", "Ex. 4.pdf", ""}, {"7", "Ex. 7.pdf", ""}}},
      {"a range links its written ends", "See Exs. 3\u20135.", {"Ex. 3.pdf", "Ex. 4.pdf", "Ex. 5.pdf"},
       {{"Exs. 3", "Ex. 3.pdf", ""}, {"5", "Ex. 5.pdf", ""}}},
      {"letters", "Exhibits A and B", {"Ex. A.pdf", "Ex. B.pdf"},
       {{"Exhibits A", "Ex. A.pdf", ""}, {"B", "Ex. B.pdf", ""}}},
      {"a singular names one exhibit", "Ex. 3, 4", {"Ex. 3.pdf", "Ex. 4.pdf"}, {{"Ex. 3", "Ex. 3.pdf", ""}}},
      {"a file before a folder", "Ex. 16", {"Ex. 16 Attachments/a.pdf", "Ex. 16.pdf"},
       {{"Ex. 16", "Ex. 16.pdf", ""}}},
      {"a folder when nothing else matches", "Ex. 16", {"Ex. 16 Attachments/a.pdf"},
       {{"Ex. 16", "Ex. 16 Attachments", ""}}},
      {"curly quotes, em dash, no-break space", "\u201cEx. 5\u201d\u2014see Exhibit\u00a012A, \u00b6 3",
       {"Ex. 5.pdf", "Ex. 12A.pdf"}, {{"Ex. 5", "Ex. 5.pdf", ""}, {"Exhibit\u00a012A", "Ex. 12A.pdf", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place;
    for (const std::string& file : c.files) {
      fs::create_directories(fs::path(place.file(file)).parent_path());
      place.touch(file);
    }
    write_brief(place.file("Brief.docx"), {"P " + c.paragraph});
    Result<std::unique_ptr<DocxLinkable>> document =
        DocxLinkable::open(office::system_env(), place.file("Brief.docx"), LinkMode::exhibit);
    ASSERT_TRUE(document.ok()) << document.status().message();
    LinkOptions link;
    link.exhibit_folder = place.str();
    const Scan scanned = scan(**document, link);
    EXPECT_EQ(placed(**document), c.expected);
    EXPECT_EQ(scanned.links, static_cast<int>(c.expected.size()));
  }
}

TEST_F(ScanTest, LinksPointIntoAnExhibitFolderBelowTheDocument) {
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 3 - Letter.pdf");
  folder.touch("Exhibits/Ex. 3.pdf");
  auto document = open_brief({"P Exhibit 3 says so."});
  LinkOptions link = options();
  link.exhibit_folder = folder.file("Exhibits");
  EXPECT_EQ(scan(*document, link).links, 1);
  // The listing is in name order: "Ex. 3 - Letter.pdf" comes first.
  EXPECT_EQ(placed(*document), (std::vector<Placed>{{"Exhibit 3", "Exhibits/Ex. 3 - Letter.pdf", ""}}));
  EXPECT_NE(read_part(out.file("Linked-1.docx"), "word/document.xml").find("w:tooltip=\"Link to Ex. 3 - Letter.pdf\""),
            std::string::npos);
}

TEST_F(ScanTest, BatesCitations) {
  struct Case {
    const char* what;
    std::string paragraph;
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {"both letter cases once the prefix is present", "VORNA_000012 and vorna_000020",
       {{"VORNA_000012", "VORNA_000011.pdf", "page=2"}, {"vorna_000020", "VORNA_000020.pdf", "page=1"}}},
      {"only another letter case", "vorna_000012 only", {{"vorna_000012", "VORNA_000011.pdf", "page=2"}}},
      {"inside a word: no citation", "XVORNA_000012 VORNA_000012A", {}},
      {"below the first PDF: no link", "VORNA_000000", {}},
      // The (empty) PDFs cannot be read, so nothing bounds the last one.
      {"past the last PDF, which cannot be read", "VORNA_99", {{"VORNA_99", "VORNA_000020.pdf", "page=80"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place({"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020.pdf"});
    write_brief(place.file("Brief.docx"), {"P " + c.paragraph});
    Result<std::unique_ptr<DocxLinkable>> document =
        DocxLinkable::open(office::system_env(), place.file("Brief.docx"), LinkMode::bates);
    ASSERT_TRUE(document.ok()) << document.status().message();
    LinkOptions link = options(LinkMode::bates);
    link.exhibit_folder = place.str();
    scan(**document, link);
    EXPECT_EQ(placed(**document), c.expected);
  }
}

TEST_F(ScanTest, BatesScreenTipNamesFilePageAndNumber) {
  folder.touch("VORNA_000011.pdf");
  auto document = open_brief({"P VORNA_000012"}, "Brief.docx", LinkMode::bates);
  EXPECT_EQ(scan(*document, options(LinkMode::bates)).links, 1);
  ASSERT_EQ(placed(*document).size(), 1u);
  EXPECT_NE(read_part(out.file("Linked-1.docx"), "word/document.xml")
                .find("w:tooltip=\"Link to VORNA_000011.pdf page 2 (Bates 12)\""),
            std::string::npos);
}

// A page goes into the link's sub-address, with the page in the screen tip
// and the display text as written, and only for the exhibit it was written
// with.
TEST_F(ScanTest, PageCitationsAddTheSubAddressOnlyForTheSameExhibit) {
  struct Case {
    std::string paragraph;
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {"Ex. 5 at p. 12.", {{"Ex. 5", "Ex. 5.pdf", "page=12"}}},
      {"see Exhibit 5 AT P 9", {{"Exhibit 5", "Ex. 5.pdf", "page=9"}}},
      // The page found after "Ex. 5" belongs to exhibit 6, so "Ex. 5" gets none.
      {"Ex. 5; Ex. 6 at p. 4", {{"Ex. 5", "Ex. 5.pdf", ""}, {"Ex. 6", "Ex. 6.pdf", "page=4"}}},
      // "Id." takes its own page, never lending it to the citation before.
      {"Ex. 5. Id. at p. 3", {{"Ex. 5", "Ex. 5.pdf", ""}, {"Id.", "Ex. 5.pdf", "page=3"}}},
      {"Ex. 5 at p. 0", {{"Ex. 5", "Ex. 5.pdf", ""}}},
  };
  folder.touch("Ex. 5.pdf");
  folder.touch("Ex. 6.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraph);
    auto document = open_brief({"P " + c.paragraph}, "Case.docx");
    scan(*document, page_options());
    EXPECT_EQ(placed(*document), c.expected);
  }

  auto document = open_brief({"P Ex. 5 at p. 12"}, "Routes.docx");
  const Scan scanned = scan(*document, page_options());
  ASSERT_EQ(scanned.outcome.citations.size(), 1u);
  EXPECT_EQ(scanned.outcome.citations[0].target, "Ex. 5.pdf#page=12");
  const std::string written = out.file("Routes.docx");
  ASSERT_TRUE(document->save_as(written, Replace::no).ok());
  const nlohmann::json dump = dump_docx(written);
  ASSERT_EQ(dump["items"][0]["links"].size(), 1u);
  EXPECT_EQ(dump["items"][0]["links"][0]["tooltip"], "Link to Ex. 5.pdf page 12");
  EXPECT_EQ(dump["items"][0]["links"][0]["text"], "Ex. 5");
  EXPECT_EQ(percent_decoded(dump["items"][0]["links"][0]["target"].get<std::string>()), "Ex. 5.pdf#page=12");
}

TEST_F(ScanTest, PageContextEndsOneHundredFiftyCharactersAfterTheCitation) {
  folder.touch("Ex. 5.pdf");
  // "Ex. 5" ends at character 5, so the context ends before character 155.
  auto paragraph = [](std::size_t filler, const std::string& page) {
    return "P Ex. 5 " + std::string(filler, 'x') + " at p. " + page;
  };
  auto document = open_brief({paragraph(140, "77"), paragraph(141, "77"), paragraph(142, "7")});
  scan(*document, page_options());
  std::vector<Placed> got = placed(*document);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].sub_address, "page=77");  // ends at character 154
  EXPECT_EQ(got[1].sub_address, "page=7");   // cut after its first digit
  EXPECT_EQ(got[2].sub_address, "");         // the page lies past the context
}

TEST_F(ScanTest, NotesAreScannedAfterTheBody) {
  folder.touch("Ex. 1.pdf");
  folder.touch("Ex. 2.pdf");
  folder.touch("Ex. 3.pdf");
  auto document = open_brief({"P Body cites Ex. 1.", "F Note cites Ex. 2.", "E End cites Ex. 3."});
  const Scan scanned = scan(*document, options());
  EXPECT_EQ(scanned.links, 3);
  const std::vector<CitationRecord> added = records_of(scanned.outcome, CitationOutcome::linked);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].location, "Paragraph 1");
  EXPECT_EQ(added[1].location, "Footnote 1");
  EXPECT_EQ(added[2].location, "Endnote 1");
  EXPECT_EQ(added[2].target, "Ex. 3.pdf");
  EXPECT_EQ(added[2].file, folder.file("Ex. 3.pdf"));
  placed(*document);
  EXPECT_EQ(link_stories_of_docx(out.file("Linked-1.docx")),
            (std::vector<std::string>{"main", "footnotes", "endnotes"}));
}

TEST_F(ScanTest, CitationsWithoutAFileAreReportedOnce) {
  folder.touch("Ex. 5.pdf");
  auto document = open_brief({"P Ex. 5, Ex. 6 and Exhibit 7A; Ex.6 again", "P nothing here", "F See Ex. 9."});
  const Scan scanned = scan(*document, options());
  std::vector<std::pair<std::string, std::string>> missing;
  for (const CitationRecord& record : records_of(scanned.outcome, CitationOutcome::no_file)) {
    missing.emplace_back(record.location, record.text);
  }
  EXPECT_EQ(missing, (std::vector<std::pair<std::string, std::string>>{{"Paragraph 1", "Ex. 6"},
                                                                       {"Paragraph 1", "Exhibit 7A"},
                                                                       {"Paragraph 1", "Ex.6"},
                                                                       {"Footnote 1", "Ex. 9"}}));
}

// The folder is listed afresh for every citation: an exhibit that appears,
// disappears or is renamed between two citations counts at the second, even
// once the listing is kept between calls (which needs a folder whose last
// change lies well back: the folder's times are the test's).
TEST_F(ScanTest, FolderChangesBetweenCitationsAreSeen) {
  // The disk, whose folders' times stand still until the test moves them on.
  class StillEnv : public ForwardingEnv {
   public:
    Result<FolderListing> list_folder(const std::string& folder) override { return listings_.list(folder); }
    void folder_changed(const std::string& folder) { ++changes_[folder]; }

   private:
    std::map<std::string, int> changes_;
    office::FolderListings listings_{[this](const std::string& folder) -> std::optional<office::FolderStamp> {
                                       std::optional<office::FolderStamp> stamp = office::disk_folder_stamp(folder);
                                       if (stamp) stamp->modified = stamp->changed = FileTime(1s * changes_[folder]);
                                       return stamp;
                                     },
                                     [] { return FileTime(1h); }};
  };
  struct Case {
    const char* what;
    void (*change)(const fs::path& exhibits, StillEnv& env);
  };
  const std::vector<Case> cases = {
      {"entries added and renamed",
       [](const fs::path& exhibits, StillEnv& env) {
         std::ofstream(exhibits / "Ex. 2.pdf") << "";
         fs::rename(exhibits / "Ex. 3.pdf", exhibits / "Old 3.pdf");
         env.folder_changed(exhibits.string());
       }},
      {"folder replaced (its times unchanged)",
       [](const fs::path& exhibits, StillEnv&) {
         fs::rename(exhibits, exhibits.string() + ".old");
         fs::create_directory(exhibits);
         std::ofstream(exhibits / "Ex. 1.pdf") << "";
         std::ofstream(exhibits / "Ex. 2.pdf") << "";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place;
    place.mkdir("Exhibits");
    place.touch("Exhibits/Ex. 1.pdf");
    place.touch("Exhibits/Ex. 3.pdf");
    write_brief(place.file("Brief.docx"), {"P Ex. 1", "P Ex. 2", "P Ex. 3", "P Ex. 1 again"});
    StillEnv env;
    Result<std::unique_ptr<DocxLinkable>> opened = DocxLinkable::open(env, place.file("Brief.docx"), LinkMode::exhibit);
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    bool changed = false;
    WatchedDocument document(**opened, [&] {
      if (!changed) c.change(place.file("Exhibits"), env);
      changed = true;
    });
    LinkOptions link;
    link.exhibit_folder = place.file("Exhibits");
    scan(document, link, env);
    std::vector<std::string> anchors;
    for (const Placed& p : placed(document)) anchors.push_back(p.anchor + " -> " + p.address);
    EXPECT_EQ(anchors, (std::vector<std::string>{"Ex. 1 -> Exhibits/Ex. 1.pdf", "Ex. 2 -> Exhibits/Ex. 2.pdf",
                                                 "Ex. 1 -> Exhibits/Ex. 1.pdf"}));
  }
}

// A field's code takes no place in the text a citation is found in: the
// link goes exactly over the citation after it.
TEST_F(ScanTest, AFieldCodeBeforeACitationLeavesItsLinkOverIt) {
  folder.touch("Ex. 5.pdf");
  write_docx(folder.file("Field.docx"),
             {.body = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                      "<w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \"x\" </w:instrText></w:r>"
                      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                      "<w:r><w:t xml:space=\"preserve\">See Ex. 5 now</w:t></w:r></w:p>"});
  Result<std::unique_ptr<DocxLinkable>> document =
      DocxLinkable::open(office::system_env(), folder.file("Field.docx"), LinkMode::exhibit);
  ASSERT_TRUE(document.ok()) << document.status().message();
  EXPECT_EQ(scan(**document, options()).links, 1);
  EXPECT_EQ(placed(**document), (std::vector<Placed>{{"Ex. 5", "Ex. 5.pdf", ""}}));
}

// A citation where the document cannot hold a link (inside a link already
// there) is recorded as skipped with the document's reason; the scan goes on.
TEST_F(ScanTest, RefusedLinksAreSkippedWithTheReasonAndTheScanGoesOn) {
  folder.touch("Ex. 5.pdf");
  write_docx(folder.file("Linked.docx"),
             {.body = "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink w:anchor=\"x\">"
                      "<w:r><w:t>Ex. 5</w:t></w:r></w:hyperlink></w:p>" +
                      paragraph("Ex. 5 again")});
  Result<std::unique_ptr<DocxLinkable>> document =
      DocxLinkable::open(office::system_env(), folder.file("Linked.docx"), LinkMode::exhibit);
  ASSERT_TRUE(document.ok()) << document.status().message();
  const Scan scanned = scan(**document, options());
  EXPECT_EQ(scanned.links, 1);
  EXPECT_TRUE(scanned.outcome.ok());
  ASSERT_EQ(scanned.outcome.citations.size(), 2u);
  EXPECT_EQ(scanned.outcome.citations[0].outcome, CitationOutcome::skipped);
  EXPECT_NE(scanned.outcome.citations[0].reason.value_or("").find("existing hyperlink"), std::string::npos)
      << scanned.outcome.citations[0].reason.value_or("");
  EXPECT_EQ(scanned.outcome.citations[1].outcome, CitationOutcome::linked);
  EXPECT_EQ(scanned.outcome.citations[1].location, "Paragraph 2");
}

// Blue and underlined, or black and plain when links are to be hidden; as
// python-docx reads the runs of the written document.
TEST_F(ScanTest, FormattingFollowsTheHiddenLinkOption) {
  folder.touch("Ex. 5.pdf");
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    auto document = open_brief({"P Ex. 5"}, "Colour.docx");
    LinkOptions link = options();
    link.hidden_links = hidden;
    scan(*document, link);
    const std::string written = out.file(hidden ? "Hidden.docx" : "Shown.docx");
    ASSERT_TRUE(document->save_as(written, Replace::no).ok());
    const nlohmann::json dump = dump_docx(written);
    ASSERT_EQ(dump["items"][0]["links"].size(), 1u);
    const nlohmann::json& linked = dump["items"][0]["links"][0];
    EXPECT_EQ(linked["color"], hidden ? "000000" : "0000FF");
    EXPECT_EQ(linked["underline"], hidden ? "none" : "single");
  }
}

// The scan writes nothing: the working copy stays as it was copied, and the
// document is written once, to the output.
TEST_F(ScanTest, TheScanWritesNoFile) {
  folder.touch("Ex. 1.pdf");
  auto document = open_brief({"P Ex. 1"});
  const std::string copied = read_file(document->working_copy_path());
  EXPECT_EQ(scan(*document, options()).links, 1);
  EXPECT_EQ(read_file(document->working_copy_path()), copied);
  EXPECT_EQ(read_file(folder.file("Brief.docx")), copied);
}

TEST_F(ScanTest, ProgressReportsEveryTenthParagraphTheLastAndEveryNote) {
  std::vector<std::string> lines(25, "P text");
  auto document = open_brief(lines);
  RecordingProgress progress;
  scan(*document, options(), office::system_env(), &progress);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"0 Processing 25 paragraphs...",
                                                       "40 Processed 10/25 paragraphs, 0 links found",
                                                       "80 Processed 20/25 paragraphs, 0 links found",
                                                       "100 Processed 25/25 paragraphs, 0 links found",
                                                       "100 Processing 0 footnotes...",
                                                       "100 Processing 0 endnotes...",
                                                       "100 Processing complete! 0 links created"}));
}

TEST_F(ScanTest, PercentIsTheWholePartOfTheShare) {
  folder.touch("Ex. 1.pdf");
  std::vector<std::string> lines(20, "P text");
  for (int i = 0; i < 79; ++i) lines.push_back("F note");
  lines.push_back("E Ex. 1");
  auto document = open_brief(lines);
  RecordingProgress progress;
  scan(*document, options(), office::system_env(), &progress);
  const std::vector<std::string>& events = progress.events;
  // 29 of 100 items: (29 / 100) * 100 is 28.999..., shown as 28.
  EXPECT_NE(std::find(events.begin(), events.end(), "28 Processed footnote 9/79, 0 links total"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "100 Processed endnote 1/1, 1 links total"), events.end());
  EXPECT_EQ(events.back(), "100 Processing complete! 1 links created");
}

// A document whose text cannot be read fails the scan with the reason, and
// the scan reports nothing.
TEST_F(ScanTest, UnreadableTextFailsTheScanAndReportsNothing) {
  class Unreadable : public ForwardingDocument {
   public:
    using ForwardingDocument::ForwardingDocument;
    Result<std::vector<TextUnit>> text_units() override { return Status::corrupt("word/document.xml: damaged"); }
  };
  folder.touch("Ex. 1.pdf");
  auto document = open_brief({"P Ex. 1"});
  Unreadable unreadable(*document);
  RecordingProgress progress;
  const Scan scanned = scan(unreadable, options(), office::system_env(), &progress);
  EXPECT_EQ(scanned.outcome.status.message(), "Could not read the document: word/document.xml: damaged");
  EXPECT_TRUE(progress.events.empty());
  EXPECT_TRUE(scanned.outcome.citations.empty());
}

// Each citation the scan meets leaves one record, in document order, saying
// what became of it: the command line's report and summary read these.
TEST_F(ScanTest, EveryCitationIsRecordedWithWhatBecameOfIt) {
  folder.touch("Ex. 5.pdf");
  auto document = open_brief({"P See Ex. 9, then Ex. 5 at p. 12.", "F Ex. 5."});
  const Scan scanned = scan(*document, page_options());
  EXPECT_EQ(scanned.links, 2);

  const RunOutcome& outcome = scanned.outcome;
  EXPECT_TRUE(outcome.ok());
  ASSERT_EQ(outcome.citations.size(), 3u);
  const CitationRecord& missing = outcome.citations[0];
  EXPECT_EQ(missing.kind, "exhibit");
  EXPECT_EQ(missing.location, "Paragraph 1");
  EXPECT_EQ(missing.text, "Ex. 9");
  EXPECT_EQ(missing.identifier, "9");
  EXPECT_EQ(missing.outcome, CitationOutcome::no_file);
  EXPECT_FALSE(missing.target);
  const CitationRecord& paged = outcome.citations[1];
  EXPECT_EQ(paged.outcome, CitationOutcome::linked);
  EXPECT_EQ(paged.target, "Ex. 5.pdf#page=12");
  EXPECT_EQ(paged.file, folder.file("Ex. 5.pdf"));
  EXPECT_EQ(paged.page, 12);
  EXPECT_EQ(outcome.citations[2].location, "Footnote 1");
  EXPECT_EQ(outcome.citations[2].page, std::nullopt);
  EXPECT_EQ(outcome.links(), 2);
  EXPECT_EQ(outcome.unmatched(), 1);
}

// An exhibit folder that cannot be read used to pass for a folder without
// the exhibits: every citation "had no file" and the run succeeded.
TEST_F(ScanTest, UnreadableFolderFailsTheScanWithTheReason) {
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 1.pdf");
  LinkOptions link = options();
  link.exhibit_folder = folder.file("Exhibits");
  UnreadableFolders unreadable_folders;
  {
    SCOPED_TRACE("unreadable from the start");
    auto document = open_brief({"P Ex. 1", "P Ex. 1 again"});
    const Scan scanned = scan(*document, link, unreadable_folders);
    EXPECT_EQ(scanned.links, 0);
    EXPECT_EQ(scanned.outcome.status.code(), Status::Code::io_error);
    EXPECT_NE(scanned.outcome.status.message().find("Could not read the exhibit folder: " + folder.file("Exhibits")),
              std::string::npos)
        << scanned.outcome.status.message();
    EXPECT_EQ(scanned.outcome.unmatched(), 0);
  }
  {
    SCOPED_TRACE("gone in the middle of the scan");
    auto opened = open_brief({"P Ex. 1", "P Ex. 1 again"});
    WatchedDocument document(*opened, [&] { fs::remove_all(folder.file("Exhibits")); });
    const Scan scanned = scan(document, link);
    EXPECT_EQ(scanned.outcome.links(), 1);
    EXPECT_EQ(scanned.outcome.status.code(), Status::Code::io_error);
    EXPECT_NE(scanned.outcome.status.message().find("Could not read the exhibit folder: " + folder.file("Exhibits")),
              std::string::npos)
        << scanned.outcome.status.message();
    // The citations after it are not taken for citations without a file.
    EXPECT_EQ(scanned.outcome.citations.size(), 1u);
    EXPECT_EQ(scanned.outcome.unmatched(), 0);
  }
}

TEST_F(ScanTest, UnreadableBatesFolderFailsWithTheReason) {
  folder.mkdir("Production");
  folder.touch("Production/VORNA_000001.pdf");
  auto document = open_brief({"P VORNA_000001"}, "Brief.docx", LinkMode::bates);
  LinkOptions link = options(LinkMode::bates);
  link.exhibit_folder = folder.file("Production");
  UnreadableFolders unreadable_folders;
  const Scan scanned = scan(*document, link, unreadable_folders);
  EXPECT_EQ(scanned.outcome.status.code(), Status::Code::io_error);
  EXPECT_NE(scanned.outcome.status.message().find("Could not read the Bates folder: " + folder.file("Production")),
            std::string::npos)
      << scanned.outcome.status.message();
}

}  // namespace
}  // namespace parvello::testing

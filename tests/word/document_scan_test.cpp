// The document scan: which citations get a hyperlink, where it sits, what it
// points to, and how the scan copes with Word refusing parts of the work.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/fake_file_times.h"
#include "tests/word/linker_fixture.h"

namespace fs = std::filesystem;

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

struct Report {
  int percent;
  std::string status;
  bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << "(" << r.percent << ", " << r.status << ")";
}

// A link as the tests compare it: the text under it, address and sub-address.
struct Placed {
  std::string anchor;
  std::string address;
  std::string sub_address;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "{'" << p.anchor << "' -> " << p.address << " # " << p.sub_address << "}";
}

class ScanTest : public LinkerTest {
 protected:
  std::vector<Report> reports;
  ProgressCallback record() {
    return [this](int percent, const std::string& status) { reports.push_back({percent, status}); };
  }

  std::vector<Placed> placed() {
    std::vector<Placed> out;
    for (const FakeLink* link : working_document()->live_links()) {
      out.push_back({link->anchor_text, link->address, link->sub_address.value_or("")});
    }
    return out;
  }
};

// Exhibit mode, one paragraph, the folder's files: the links placed, in the
// order they were inserted (last citation first).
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
       {{"Ex. 9", "Ex. 9.pdf", ""}, {"Ex_8", "Ex. 8.pdf", ""}, {"Ex 7", "Ex. 7.pdf", ""}, {"ex. 5", "Ex. 5.pdf", ""}}},
      {"same exhibit twice, later first", "Ex. 5 and again Ex. 5.", {"Ex. 5.pdf"},
       {{"Ex. 5", "Ex. 5.pdf", ""}, {"Ex. 5", "Ex. 5.pdf", ""}}},
      {"no file, no link", "See Ex. 6.", {"Ex. 5.pdf"}, {}},
      {"a lead inside a word is no citation", "Index. 5, Apex 5 Holdings, Tex 5, the Exhibition",
       {"Ex. 5.pdf", "Ex. i.pdf"}, {}},
      {"an identifier cut out of a word is none", "Ex. 5and Ex. 12AB", {"Ex. 5a.pdf", "Ex. 12A.pdf"}, {}},
      {"the s of a plural is no identifier", "Exhibits 5", {"Ex. s.pdf", "Ex. 5.pdf"},
       {{"Exhibits 5", "Ex. 5.pdf", ""}}},
      {"a list: each member over its own text", "Exhibits 3, 4, and 7.", {"Ex. 3.pdf", "Ex. 4.pdf", "Ex. 7.pdf"},
       {{"7", "Ex. 7.pdf", ""}, {"4", "Ex. 4.pdf", ""}, {"Exhibits 3", "Ex. 3.pdf", ""}}},
      {"a range links its written ends", "See Exs. 3\u20135.", {"Ex. 3.pdf", "Ex. 4.pdf", "Ex. 5.pdf"},
       {{"5", "Ex. 5.pdf", ""}, {"Exs. 3", "Ex. 3.pdf", ""}}},
      {"letters", "Exhibits A and B", {"Ex. A.pdf", "Ex. B.pdf"},
       {{"B", "Ex. B.pdf", ""}, {"Exhibits A", "Ex. A.pdf", ""}}},
      {"a singular names one exhibit", "Ex. 3, 4", {"Ex. 3.pdf", "Ex. 4.pdf"}, {{"Ex. 3", "Ex. 3.pdf", ""}}},
      {"a file before a folder", "Ex. 16", {"Ex. 16 Attachments/a.pdf", "Ex. 16.pdf"},
       {{"Ex. 16", "Ex. 16.pdf", ""}}},
      {"a folder when nothing else matches", "Ex. 16", {"Ex. 16 Attachments/a.pdf"},
       {{"Ex. 16", "Ex. 16 Attachments", ""}}},
      {"curly quotes, em dash, no-break space", "“Ex. 5”—see Exhibit\u00a012A, ¶ 3",
       {"Ex. 5.pdf", "Ex. 12A.pdf"}, {{"Exhibit\u00a012A", "Ex. 12A.pdf", ""}, {"Ex. 5", "Ex. 5.pdf", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place;
    FakeWord fresh;
    ScriptedPrompts answers;
    WordAutoLinkerCOM other(answers, fresh.factory());
    for (const std::string& file : c.files) {
      fs::create_directories(fs::path(place.file(file)).parent_path());
      place.touch(file);
    }
    FakeWord::write_file(place.file("Brief.docx"), {"P " + c.paragraph});
    answers.open_file_answers.push_back(place.file("Brief.docx"));
    ASSERT_TRUE(other.select_word_document());

    int count = other.process_document(nullptr);
    std::vector<Placed> got;
    for (const FakeLink* link : fresh.document_at(*other.working_copy_path())->live_links()) {
      got.push_back({link->anchor_text, link->address, link->sub_address.value_or("")});
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
  }
}

TEST_F(ScanTest, LinksPointIntoAnExhibitFolderBelowTheDocument) {
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 3 - Letter.pdf");
  folder.touch("Exhibits/Ex. 3.pdf");
  choose_document({"P Exhibit 3 says so."});
  linker.set_target_folder(folder.file("Exhibits"));
  EXPECT_EQ(linker.process_document(nullptr), 1);
  // The listing is in name order: "Ex. 3 - Letter.pdf" comes first.
  EXPECT_EQ(placed(), (std::vector<Placed>{{"Exhibit 3", "Exhibits/Ex. 3 - Letter.pdf", ""}}));
  EXPECT_EQ(working_document()->live_links()[0]->screen_tip, "Link to Ex. 3 - Letter.pdf");
}

TEST_F(ScanTest, BatesCitations) {
  struct Case {
    const char* what;
    std::string paragraph;
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {"both letter cases once the prefix is present", "VORNA_000012 and vorna_000020",
       {{"vorna_000020", "VORNA_000020.pdf", "page=1"}, {"VORNA_000012", "VORNA_000011.pdf", "page=2"}}},
      {"only another letter case", "vorna_000012 only", {{"vorna_000012", "VORNA_000011.pdf", "page=2"}}},
      {"inside a word: no citation", "XVORNA_000012 VORNA_000012A", {}},
      {"below the first PDF: no link", "VORNA_000000", {}},
      // The (empty) PDFs cannot be read, so nothing bounds the last one.
      {"past the last PDF, which cannot be read", "VORNA_99", {{"VORNA_99", "VORNA_000020.pdf", "page=80"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place({"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020.pdf"});
    FakeWord fresh;
    ScriptedPrompts answers;
    WordAutoLinkerCOM other(answers, fresh.factory());
    other.set_bates_mode(true, "VORNA_");
    FakeWord::write_file(place.file("Brief.docx"), {"P " + c.paragraph});
    answers.open_file_answers.push_back(place.file("Brief.docx"));
    ASSERT_TRUE(other.select_word_document());
    other.process_document(nullptr);
    std::vector<Placed> got;
    for (const FakeLink* link : fresh.document_at(*other.working_copy_path())->live_links()) {
      got.push_back({link->anchor_text, link->address, link->sub_address.value_or("")});
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(ScanTest, BatesScreenTipNamesFilePageAndNumber) {
  folder.touch("VORNA_000011.pdf");
  linker.set_bates_mode(true, "VORNA_");
  choose_document({"P VORNA_000012"});
  linker.process_document(nullptr);
  ASSERT_EQ(working_document()->live_links().size(), 1u);
  EXPECT_EQ(working_document()->live_links()[0]->screen_tip, "Link to VORNA_000011.pdf page 2 (Bates 12)");
}

TEST_F(ScanTest, PageCitationsAddTheSubAddressOnlyForTheSameExhibit) {
  struct Case {
    std::string paragraph;
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {"Ex. 5 at p. 12.", {{"Ex. 5", "Ex. 5.pdf", "page=12"}}},
      {"see Exhibit 5 AT P 9", {{"Exhibit 5", "Ex. 5.pdf", "page=9"}}},
      // The page found after "Ex. 5" belongs to exhibit 6, so "Ex. 5" gets none.
      {"Ex. 5; Ex. 6 at p. 4", {{"Ex. 6", "Ex. 6.pdf", "page=4"}, {"Ex. 5", "Ex. 5.pdf", ""}}},
      {"Ex. 5. Id. at p. 3", {{"Ex. 5", "Ex. 5.pdf", ""}}},
      {"Ex. 5 at p. 0", {{"Ex. 5", "Ex. 5.pdf", ""}}},
  };
  folder.touch("Ex. 5.pdf");
  folder.touch("Ex. 6.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraph);
    FakeWord fresh;
    WordAutoLinkerCOM other(prompts, fresh.factory());
    other.set_page_automation(true, "Ex. 5 at p. 12", 12);
    FakeWord::write_file(folder.file("Case.docx"), {"P " + c.paragraph});
    prompts.open_file_answers.push_back(folder.file("Case.docx"));
    ASSERT_TRUE(other.select_word_document());
    other.process_document(nullptr);
    std::vector<Placed> got;
    for (const FakeLink* link : fresh.document_at(*other.working_copy_path())->live_links()) {
      got.push_back({link->anchor_text, link->address, link->sub_address.value_or("")});
    }
    EXPECT_EQ(got, c.expected);
    other.cleanup();
  }
}

TEST_F(ScanTest, PageContextEndsOneHundredFiftyCharactersAfterTheCitation) {
  folder.touch("Ex. 5.pdf");
  linker.set_page_automation(true, "Ex. 5 at p. 12", 12);
  // "Ex. 5" ends at character 5, so the context ends before character 155.
  auto paragraph = [](std::size_t filler, const std::string& page) {
    return "P Ex. 5 " + std::string(filler, 'x') + " at p. " + page;
  };
  choose_document({paragraph(140, "77"), paragraph(141, "77"), paragraph(142, "7")});
  linker.process_document(nullptr);
  std::vector<Placed> got = placed();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].sub_address, "page=77");  // ends at character 154
  EXPECT_EQ(got[1].sub_address, "page=7");   // cut after its first digit
  EXPECT_EQ(got[2].sub_address, "");         // the page lies past the context
}

TEST_F(ScanTest, NotesAreScannedAfterTheBody) {
  folder.touch("Ex. 1.pdf");
  folder.touch("Ex. 2.pdf");
  folder.touch("Ex. 3.pdf");
  choose_document({"P Body cites Ex. 1.", "F Note cites Ex. 2.", "E End cites Ex. 3."});
  EXPECT_EQ(linker.process_document(nullptr), 3);
  const std::vector<CitationRecord> added = records_of(linker.outcome(), CitationOutcome::linked);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].location, "Paragraph 1");
  EXPECT_EQ(added[1].location, "Footnote 1");
  EXPECT_EQ(added[2].location, "Endnote 1");
  EXPECT_EQ(added[2].target, "Ex. 3.pdf");
  EXPECT_EQ(added[2].file, folder.file("Ex. 3.pdf"));
  auto links = working_document()->live_links();
  EXPECT_EQ(links[1]->story, "footnotes");
  EXPECT_EQ(links[2]->story, "endnotes");
}

TEST_F(ScanTest, CitationsWithoutAFileAreReportedOnce) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P Ex. 5, Ex. 6 and Exhibit 7A; Ex.6 again", "P nothing here", "F See Ex. 9."});
  linker.process_document(nullptr);
  std::vector<std::pair<std::string, std::string>> missing;
  for (const CitationRecord& record : records_of(linker.outcome(), CitationOutcome::no_file)) {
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
// change lies a moment back: the file times are the test's).
TEST_F(ScanTest, FolderChangesBetweenCitationsAreSeen) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& exhibits, FakeFileTimes& times);
  };
  const std::vector<Case> cases = {
      {"entries added and renamed",
       [](const fs::path& exhibits, FakeFileTimes& times) {
         std::ofstream(exhibits / "Ex. 2.pdf") << "";
         fs::rename(exhibits / "Ex. 3.pdf", exhibits / "Old 3.pdf");
         times.folder_changed(exhibits.string());
       }},
      {"folder replaced (its times unchanged)",
       [](const fs::path& exhibits, FakeFileTimes&) {
         fs::rename(exhibits, exhibits.string() + ".old");
         fs::create_directory(exhibits);
         std::ofstream(exhibits / "Ex. 1.pdf") << "";
         std::ofstream(exhibits / "Ex. 2.pdf") << "";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileTimes times;
    TempFolder place;
    place.mkdir("Exhibits");
    place.touch("Exhibits/Ex. 1.pdf");
    place.touch("Exhibits/Ex. 3.pdf");
    FakeWord fresh;
    ScriptedPrompts answers;
    WordAutoLinkerCOM other(answers, fresh.factory());
    FakeWord::write_file(place.file("Brief.docx"), {"P Ex. 1", "P Ex. 2", "P Ex. 3", "P Ex. 1 again"});
    answers.open_file_answers.push_back(place.file("Brief.docx"));
    ASSERT_TRUE(other.select_word_document());
    other.set_target_folder(place.file("Exhibits"));
    bool changed = false;
    fresh.after_link_added = [&](FakeDocumentState&) {
      if (!changed) c.change(place.file("Exhibits"), times);
      changed = true;
    };
    other.process_document(nullptr);
    std::vector<std::string> anchors;
    for (const FakeLink* link : fresh.document_at(*other.working_copy_path())->live_links()) {
      anchors.push_back(link->anchor_text + " -> " + link->address);
    }
    EXPECT_EQ(anchors, (std::vector<std::string>{"Ex. 1 -> Exhibits/Ex. 1.pdf", "Ex. 2 -> Exhibits/Ex. 2.pdf",
                                                 "Ex. 1 -> Exhibits/Ex. 1.pdf"}));
  }
}

TEST_F(ScanTest, HyperlinkBaseIsTheChosenDocumentsFolder) {
  choose_document({"P no citations"});
  EXPECT_TRUE(linker.set_word_hyperlink_base_for_relative_links());
  EXPECT_EQ(working_document()->hyperlink_base, folder.str());

  word.switches.fail_set_property = true;
  EXPECT_FALSE(linker.set_word_hyperlink_base_for_relative_links());
}

TEST_F(ScanTest, FieldCharactersSendTheAnchorToFind) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P {{HYPERLINK \"x\"}}See Ex. 5 now"});
  EXPECT_EQ(linker.process_document(nullptr), 1);
  auto links = working_document()->live_links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]->anchor_text, "Ex. 5");
  EXPECT_EQ(links[0]->start, 4 + 13);  // after the 13 hidden characters
}

TEST_F(ScanTest, FindTakesTheFirstOccurrenceInTheRange) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P {{FIELD}}Ex. 5 and Ex. 5"});
  EXPECT_EQ(linker.process_document(nullptr), 2);
  auto links = working_document()->live_links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->start, 5);
  EXPECT_EQ(links[1]->start, 5);
}

TEST_F(ScanTest, FailingFindSkipsTheHit) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P {{FIELD}}See Ex. 5", "P Ex. 5 plain"});
  word.switches.fail_find = true;
  EXPECT_EQ(linker.process_document(nullptr), 1);
  EXPECT_EQ(placed(), (std::vector<Placed>{{"Ex. 5", "Ex. 5.pdf", ""}}));
}

TEST_F(ScanTest, TextThatMovedIsFoundNearby) {
  folder.touch("Ex. 1.pdf");
  folder.touch("Ex. 2.pdf");
  struct Case {
    std::string inserted;
    std::vector<std::string> anchors;
  };
  // After the first link, characters appear at the start of the paragraph;
  // the second citation is looked for five characters either side.
  const std::vector<Case> cases = {{"XX", {"Ex. 2", "Ex. 1"}}, {"XXXXXX", {"Ex. 2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inserted);
    FakeWord fresh;
    WordAutoLinkerCOM other(prompts, fresh.factory());
    bool done = false;
    fresh.after_link_added = [&](FakeDocumentState& state) {
      if (!done) state.main.insert(0, c.inserted);
      done = true;
    };
    FakeWord::write_file(folder.file("Moving.docx"), {"P Ex. 1 and Ex. 2"});
    prompts.open_file_answers.push_back(folder.file("Moving.docx"));
    ASSERT_TRUE(other.select_word_document());
    other.process_document(nullptr);
    std::vector<std::string> anchors;
    for (const FakeLink* link : fresh.document_at(*other.working_copy_path())->live_links()) {
      anchors.push_back(link->anchor_text);
    }
    EXPECT_EQ(anchors, c.anchors);
    other.cleanup();
  }
}

TEST_F(ScanTest, InsertionRoutesForAPageLink) {
  struct Case {
    const char* what;
    void (*arrange)(FakeWord::Switches&);
    std::string address;
    std::string sub_address;
    std::string screen_tip;
    std::string reported_target;
  };
  const std::vector<Case> cases = {
      {"sub-address taken", [](FakeWord::Switches&) {}, "Ex. 5.pdf", "page=12", "Link to Ex. 5.pdf page 12",
       "Ex. 5.pdf#page=12"},
      {"sub-address refused: page in the address", [](FakeWord::Switches& s) { s.refuse_sub_address = true; },
       "Ex. 5.pdf#page=12", "", "Link to Ex. 5.pdf page 12", "Ex. 5.pdf#page=12"},
      {"address read back encoded: added again without the page",
       [](FakeWord::Switches& s) {
         s.refuse_sub_address = true;
         s.encode_hash_in_address = true;
       },
       "Ex. 5.pdf", "", "Link to Ex. 5.pdf page 12", "Ex. 5.pdf"},
      {"page in the address refused too: address alone",
       [](FakeWord::Switches& s) {
         s.refuse_sub_address = true;
         s.refuse_hash_in_address = true;
       },
       "Ex. 5.pdf", "", "Link to Ex. 5.pdf page 12", "Ex. 5.pdf"},
  };
  folder.touch("Ex. 5.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWord fresh;
    c.arrange(fresh.switches);
    WordAutoLinkerCOM other(prompts, fresh.factory());
    other.set_page_automation(true, "Ex. 5 at p. 12", 12);
    FakeWord::write_file(folder.file("Routes.docx"), {"P Ex. 5 at p. 12"});
    prompts.open_file_answers.push_back(folder.file("Routes.docx"));
    ASSERT_TRUE(other.select_word_document());
    EXPECT_EQ(other.process_document(nullptr), 1);
    auto links = fresh.document_at(*other.working_copy_path())->live_links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->address, c.address);
    EXPECT_EQ(links[0]->sub_address.value_or(""), c.sub_address);
    EXPECT_EQ(links[0]->screen_tip, c.screen_tip);
    EXPECT_EQ(links[0]->text_to_display, "Ex. 5");
    const std::vector<CitationRecord> added = records_of(other.outcome(), CitationOutcome::linked);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].target, c.reported_target);
    other.cleanup();
  }
}

TEST_F(ScanTest, RefusedHyperlinksAreSkippedAndTheScanGoesOn) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P Ex. 5", "P Ex. 5 again"});
  word.switches.fail_hyperlinks = true;
  EXPECT_EQ(linker.process_document(nullptr), 0);
  EXPECT_EQ(working_document()->saves, 0);
}

TEST_F(ScanTest, FormattingFollowsTheHiddenLinkOption) {
  folder.touch("Ex. 5.pdf");
  for (bool black : {false, true}) {
    FakeWord fresh;
    WordAutoLinkerCOM other(prompts, fresh.factory());
    other.set_black_hyperlinks(black);
    FakeWord::write_file(folder.file("Colour.docx"), {"P Ex. 5"});
    prompts.open_file_answers.push_back(folder.file("Colour.docx"));
    ASSERT_TRUE(other.select_word_document());
    other.process_document(nullptr);
    const FakeLink* link = fresh.document_at(*other.working_copy_path())->live_links().at(0);
    EXPECT_EQ(link->color, black ? 0 : 16711680);
    EXPECT_EQ(link->underline, !black);
    other.cleanup();
  }
}

TEST_F(ScanTest, UnformattableLinkStillCounts) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P Ex. 5"});
  word.switches.fail_font = true;
  EXPECT_EQ(linker.process_document(nullptr), 1);
  EXPECT_EQ(working_document()->saves, 1);
}

TEST_F(ScanTest, ProgressReportsEveryTenthParagraphAndEveryNote) {
  std::vector<std::string> lines(25, "P text");
  choose_document(lines);
  linker.process_document(record());
  EXPECT_EQ(reports, (std::vector<Report>{{0, "Processing 25 paragraphs..."},
                                          {40, "Processed 10/25 paragraphs, 0 links found"},
                                          {80, "Processed 20/25 paragraphs, 0 links found"},
                                          {100, "Processed 25/25 paragraphs, 0 links found"},
                                          {100, "Processing 0 footnotes..."},
                                          {100, "Processing 0 endnotes..."},
                                          {100, "Processing complete! 0 links created"}}));
  EXPECT_EQ(working_document()->saves, 0);  // nothing linked, nothing saved
}

TEST_F(ScanTest, PercentIsTheWholePartOfTheShare) {
  folder.touch("Ex. 1.pdf");
  std::vector<std::string> lines(20, "P text");
  for (int i = 0; i < 79; ++i) lines.push_back("F note");
  lines.push_back("E Ex. 1");
  choose_document(lines);
  linker.process_document(record());
  // 29 of 100 items: (29 / 100) * 100 is 28.999..., shown as 28.
  EXPECT_NE(std::find(reports.begin(), reports.end(), Report{28, "Processed footnote 9/79, 0 links total"}),
            reports.end());
  EXPECT_NE(std::find(reports.begin(), reports.end(), Report{100, "Processed endnote 1/1, 1 links total"}),
            reports.end());
  EXPECT_EQ(reports.back(), (Report{100, "Saving document with hyperlinks..."}));
  EXPECT_EQ(working_document()->saves, 1);
}

TEST_F(ScanTest, EarlyEndsReportNothing) {
  struct Case {
    const char* what;
    void (*arrange)(WordAutoLinkerCOM&, FakeWord&);
  };
  const std::vector<Case> cases = {
      {"no folder", [](WordAutoLinkerCOM& l, FakeWord&) { l.set_target_folder(std::nullopt); }},
      {"unreadable paragraph count", [](WordAutoLinkerCOM&, FakeWord& w) { w.switches.fail_paragraph_count = true; }},
      {"unreadable folder", [](WordAutoLinkerCOM& l, FakeWord&) { l.set_target_folder("/nonexistent/folder"); }},
  };
  folder.touch("Ex. 1.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWord fresh;
    WordAutoLinkerCOM other(prompts, fresh.factory());
    EXPECT_EQ(other.process_document(record()), 0);  // no document yet
    FakeWord::write_file(folder.file("Early.docx"), {"P Ex. 1"});
    prompts.open_file_answers.push_back(folder.file("Early.docx"));
    ASSERT_TRUE(other.select_word_document());
    c.arrange(other, fresh);
    reports.clear();
    EXPECT_EQ(other.process_document(record()), 0);
    EXPECT_TRUE(reports.empty());
    other.cleanup();
  }
}

// Each citation the scan meets leaves one record, in document order, saying
// what became of it: the command line's report and summary read these.
TEST_F(ScanTest, EveryCitationIsRecordedWithWhatBecameOfIt) {
  folder.touch("Ex. 5.pdf");
  choose_document({"P See Ex. 9, then Ex. 5 at p. 12.", "F Ex. 5."});
  linker.set_page_automation(true, "Ex. 5 at p. 12", 12);
  EXPECT_EQ(linker.process_document(nullptr), 2);

  const RunOutcome& outcome = linker.outcome();
  EXPECT_TRUE(outcome.ok());
  ASSERT_EQ(outcome.citations.size(), 3u);
  const CitationRecord& missing = outcome.citations[0];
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
TEST_F(ScanTest, UnreadableFolderFailsTheRunWithTheReason) {
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 1.pdf");
  choose_document({"P Ex. 1", "P Ex. 1 again"});
  const std::string gone = folder.file("Gone");

  linker.set_target_folder(gone);
  EXPECT_EQ(linker.process_document(nullptr), 0);
  EXPECT_EQ(linker.outcome().status.code(), Status::Code::io_error);
  EXPECT_NE(linker.outcome().status.message().find("Could not read the exhibit folder: " + gone), std::string::npos)
      << linker.outcome().status.message();

  // Gone in the middle of the scan: the citations after it are not taken
  // for citations without a file.
  linker.set_target_folder(folder.file("Exhibits"));
  word.after_link_added = [&](FakeDocumentState&) { fs::remove_all(folder.file("Exhibits")); };
  EXPECT_EQ(linker.process_document(nullptr), 1);
  EXPECT_EQ(linker.outcome().status.code(), Status::Code::io_error);
  ASSERT_EQ(linker.outcome().citations.size(), 2u);
  EXPECT_EQ(linker.outcome().citations[1].outcome, CitationOutcome::skipped);
  EXPECT_EQ(linker.outcome().unmatched(), 0);

  // In Bates mode the map cannot be built either.
  LinkSettings bates;
  bates.mode = LinkMode::bates;
  bates.bates_prefix = "VORNA_";
  bates.exhibit_folder = gone;
  EXPECT_EQ(linker.configure(bates).code(), Status::Code::io_error);
}

TEST_F(ScanTest, FailuresInsideTheWalkAreSkipped) {
  folder.touch("Ex. 1.pdf");
  choose_document({"P Ex. 1", "P Ex. 1", "F Ex. 1"});
  word.switches.failing_paragraphs = {1};
  word.switches.fail_set_property = true;
  EXPECT_EQ(linker.process_document(record()), 2);

  FakeWord fresh;
  WordAutoLinkerCOM other(prompts, fresh.factory());
  FakeWord::write_file(folder.file("Notes.docx"), {"P Ex. 1", "F Ex. 1", "E Ex. 1"});
  prompts.open_file_answers.push_back(folder.file("Notes.docx"));
  ASSERT_TRUE(other.select_word_document());
  fresh.switches.fail_notes = true;
  reports.clear();
  EXPECT_EQ(other.process_document(record()), 1);
  EXPECT_EQ(reports[2], (Report{100, "Processing 0 footnotes..."}));
}

TEST_F(ScanTest, UnsavableWorkingCopyKeepsTheCount) {
  folder.touch("Ex. 1.pdf");
  choose_document({"P Ex. 1"});
  word.switches.fail_save = true;
  EXPECT_EQ(linker.process_document(nullptr), 1);
}

TEST_F(ScanTest, UnreadableRangeGivesNothing) {
  folder.touch("Ex. 1.pdf");
  choose_document({"P Ex. 1"});
  EXPECT_EQ(linker.process_range_for_hyperlinks(nullptr, "Paragraph 1"), 0);
  word.switches.fail_text_read = true;
  auto range = linker.doc()->paragraphs().item_range(1);
  EXPECT_EQ(linker.process_range_for_hyperlinks(range.get(), "Paragraph 1"), 0);
}

}  // namespace
}  // namespace parvello::testing

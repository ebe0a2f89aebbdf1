// The exhibit style: which citations it reads in running text and in a
// cell, and which files of the exhibit folder each one names.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/exhibit_style.h"
#include "tests/core/style_run.h"
#include "tests/support/temp_folder.h"

namespace parvello {
namespace {

using testing::exhibit_options;
using testing::StyleRun;
using testing::TempFolder;
using Names = std::vector<std::string>;

// One row of a matching table. The names in expected are compared in order, so a row fixes the
// ranking as well as the choice. An empty expected list means that no file is named, whether the
// citation was not read or the folder holds nothing for it.
struct MatchCase {
  std::string reference;
  Names files;
  Names expected;
};

// Gives each row a temporary folder of its own, so a file of one row can't satisfy the citation of
// another. The trace names the citation, since a failure inside the loop would otherwise not tell
// which row it came from.
void expect_matches(LinkerKind kind, const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.reference);
    TempFolder folder;
    for (const std::string& f : c.files) folder.touch(f);
    StyleRun run(kind, exhibit_options(folder.str()));
    EXPECT_EQ(run.matched_names(c.reference), c.expected);
  }
}

// After the identifier a name may go on with a space, hyphen, underscore or dot, but not with a
// digit or letter: "Ex. 1" takes "Ex. 1-2.pdf" and leaves "Ex. 10.pdf" and "Ex. 1A.pdf". Several
// hits come in byte order, so the space of "Ex. 1 Letter.pdf" (0x20) sorts before the hyphen of
// "Ex. 1-2.pdf" (0x2D). The prefix written in the citation does not steer the choice: "Exhibit 5"
// still gets "Ex_5.pdf", because that spelling ranks before "Exhibit 5.pdf".
TEST(ExhibitMatching, FileNameRules) {
  // The same for both linkers, given a citation both recognise.
  const std::vector<MatchCase> cases = {
      {"Ex. 1", {"Ex. 10.pdf", "Ex. 1.pdf"}, {"Ex. 1.pdf"}},
      {"Ex. 1", {"Ex. 1-2.pdf", "Ex. 1 Letter.pdf", "Ex. 1A.pdf"}, {"Ex. 1 Letter.pdf", "Ex. 1-2.pdf"}},
      {"Ex. 5", {"Ex. 5"}, {"Ex. 5"}},
      {"Ex. 5", {"Ex. 5_x.pdf", "Ex. 5.x.pdf"}, {"Ex. 5.x.pdf", "Ex. 5_x.pdf"}},
      {"ex. 5a", {"Ex. 5A.pdf"}, {}},
      {"Ex. 5", {"EX. 5.pdf", "exhibit 5.pdf"}, {}},
      {"Ex. 5", {"Ex_5.pdf", "Exhibit 5.pdf"}, {"Ex_5.pdf"}},
      {"Exhibit 5", {"Ex_5.pdf", "Exhibit 5.pdf"}, {"Ex_5.pdf"}},
      {"Exhibit 12A", {"Exhibit_12A Memo.pdf"}, {"Exhibit_12A Memo.pdf"}},
      {"Ex. 7", {"Ex.7.pdf", "Ex 7.pdf"}, {"Ex.7.pdf"}},
      {"Ex. 9", {}, {}},
  };
  expect_matches(LinkerKind::word, cases);
  expect_matches(LinkerKind::excel, cases);
}

// The name goes on after the identifier with a space, the same rule that lets "Ex. 1" take "Ex. 1
// Letter.pdf". The folder itself is the match, under its own name, and needs no content.
TEST(ExhibitMatching, SubFolderIsAPartialMatchLikeAFile) {
  TempFolder folder;
  folder.mkdir("Ex. 5 Attachments");
  StyleRun run(LinkerKind::word, exhibit_options(folder.str()));
  EXPECT_EQ(run.matched_names("Ex. 5"), Names{"Ex. 5 Attachments"});
}

// Two rankings meet here: files against folders, then the order of the prefixes. In the last row
// no file competes, and the prefix order still picks one folder, so "Ex_16 More" is left out and
// not added as a second hit.
TEST(ExhibitMatching, FilesComeBeforeFolders) {
  struct FolderCase {
    Names folders;
    Names files;
    Names expected;
  };
  const FolderCase cases[] = {
      {{"Ex. 16 Attachments"}, {"Ex. 16.pdf"}, {"Ex. 16.pdf"}},
      // Even a file under a later prefix beats a folder under an earlier one.
      {{"Ex. 16 Attachments"}, {"Exhibit 16.pdf"}, {"Exhibit 16.pdf"}},
      {{"Ex. 16 Attachments", "Ex_16 More"}, {}, {"Ex. 16 Attachments"}},
  };
  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    for (const FolderCase& c : cases) {
      TempFolder folder;
      for (const std::string& name : c.folders) folder.mkdir(name);
      for (const std::string& name : c.files) folder.touch(name);
      StyleRun run(kind, exhibit_options(folder.str()));
      EXPECT_EQ(run.matched_names("Ex. 16"), c.expected);
      // The plural must lead to the same file. If the "s" were taken for an identifier, the 16
      // would be lost.
      EXPECT_EQ(run.matched_names("Exhibits 16"), c.expected);
    }
  }
}

// The refusal rows each hold the file that a careless reading would find: "Index. 5" contains "ex.
// 5", and "Ex. 12AB" cut short would give 12A. An empty result therefore shows that the text was
// refused, not that the file was missing. The range row has a file for 4 alone, so the numbers
// between the ends of "3–5" must be tried too.
TEST(ExhibitMatching, BothLinkersReadOnlyWholeWordCitations) {
  const std::vector<MatchCase> cases = {
      {"Index. 5", {"Ex. 5.pdf"}, {}},
      {"Tex 5", {"Ex. 5.pdf"}, {}},
      {"Apex 5 Holdings", {"Ex. 5.pdf"}, {}},
      {"Ex. 12AB", {"Ex. 12A.pdf"}, {}},
      {"Ex. 5and", {"Ex. 5a.pdf"}, {}},
      {"Ex. Memo", {"Ex. M.pdf"}, {}},
      {"Exhibit AB", {"Ex. A.pdf"}, {}},
      {"Exhibits 5", {"Ex. s.pdf", "Ex. 5.pdf"}, {"Ex. 5.pdf"}},
      {"EXHIBIT 5", {"Ex. 5.pdf"}, {"Ex. 5.pdf"}},
      // The citation in a no-break space and after curly quotes and a dash.
      {"Ex.\u00a05", {"Ex. 5.pdf"}, {"Ex. 5.pdf"}},
      {"\u201cEx.\u20035\u201d\u2014", {"Ex. 5.pdf"}, {"Ex. 5.pdf"}},
      // A list names the files of its first member that has any.
      {"Exhibits 3 and 4", {"Ex. 4.pdf"}, {"Ex. 4.pdf"}},
      {"Exs. 3\u20135", {"Ex. 4.pdf"}, {"Ex. 4.pdf"}},
  };
  expect_matches(LinkerKind::word, cases);
  expect_matches(LinkerKind::excel, cases);
}

// A cell may hold a bare identifier. Numbers are cleaned first, so "12.00" looks for 12, and
// letters are raised to capitals, so "12a" finds "Ex. 12A.pdf". A written citation keeps its case
// instead, as the "ex. 5a" row of FileNameRules shows. Words such as "Exhibit", "ex" and
// "Reference" are refused even where a file bears them as its identifier. With several citations
// in a cell, the first one that has a file wins.
TEST(ExhibitMatching, ExcelCells) {
  const std::vector<MatchCase> cases = {
      {"Index. 5", {"Ex. 5.pdf"}, {}},
      {"Ex. 12AB", {"Ex. 12A.pdf", "Ex. 12AB.pdf"}, {}},
      {"Exhibits 5", {"Ex. s.pdf"}, {}},
      {"007", {"Ex. 7.pdf"}, {"Ex. 7.pdf"}},
      {"5.0", {"Ex. 5.pdf"}, {"Ex. 5.pdf"}},
      {"12.00", {"Ex. 12.pdf"}, {"Ex. 12.pdf"}},
      {"5.", {"Ex. 5.pdf"}, {"Ex. 5.pdf"}},
      {"-0", {"Ex. 0.pdf"}, {"Ex. 0.pdf"}},
      {"12a", {"Ex. 12A.pdf"}, {"Ex. 12A.pdf"}},
      {"c", {"Ex. C.pdf"}, {"Ex. C.pdf"}},
      {"Memo", {"Ex. MEMO.pdf"}, {"Ex. MEMO.pdf"}},
      {"ABCDEF", {"Ex. ABCDEF.pdf"}, {}},
      {"Exhibit", {"Exhibit .pdf", "Ex. EXHIBIT.pdf"}, {}},
      {"ex", {"Ex. EX.pdf"}, {}},
      {" Reference ", {"Ex. REFERENCE.pdf"}, {}},
      {"1-2", {"Ex. 1-2.pdf"}, {}},
      {"Ex. 5 and Exhibit 7", {"Ex. 7.pdf"}, {"Ex. 7.pdf"}},
      {"Exhibit 7 and Ex. 5", {"Ex. 5.pdf", "Ex. 7.pdf"}, {"Ex. 7.pdf"}},
      {std::string(126, '7'), {"Ex. 7.pdf"}, {}},
      {"\u00a0Ex.\u00a05\u00a0", {"Ex. 5.pdf"}, {"Ex. 5.pdf"}},
  };
  expect_matches(LinkerKind::excel, cases);
}

// Leading zeros and a fraction made of zeros go, while "12.5" and "1.2.3" stay as they are. The
// sign survives in "-3" but not on zero. In "1-2.0" the ending is dropped although the whole is no
// number, yet "Ex. 5.0" is left alone. The 400 nines must come back digit for digit, which a
// conversion through a built-in number type would not manage.
TEST(ExhibitMatching, CleanCellReference) {
  const std::pair<std::string, std::string> cases[] = {
      {"007", "7"},     {"12.0", "12"},   {"-3.0", "-3"}, {"12.00", "12"}, {"5.", "5"},
      {"-0", "0"},      {"1-2", "1-2"},   {"1.2.3", "1.2.3"}, {"12.5", "12.5"}, {"Ex. 5.0", "Ex. 5.0"},
      {" 42 ", "42"},   {"2024.0", "2024"}, {"1-2.0", "1-2"}, {std::string(400, '9'), std::string(400, '9')},
  };
  for (const auto& [input, cleaned] : cases) {
    EXPECT_EQ(clean_cell_reference(input), cleaned) << input;
  }
}

// No folder is refused before a run starts; a folder that is not there, or
// goes while the run works, fails the lookup with the reason, never passing
// for a folder without the exhibit.
TEST(ExhibitMatching, NoFolderOrUnreadableFolderIsAFailureWithItsReason) {
  Result<LinkSettings> without = LinkSettings::check(exhibit_options(""));
  EXPECT_EQ(without.status().code(), Status::Code::invalid_argument);

  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    TempFolder place;
    place.mkdir("Exhibits");
    // The folder is there while the run is built and goes before the lookup, so the error comes
    // from reading the folder and not from the settings check. The remove below works because the
    // folder is empty.
    StyleRun run(kind, exhibit_options(place.file("Exhibits")));
    std::filesystem::remove(place.file("Exhibits"));
    // try_resolve keeps two outcomes apart: an error status when the folder can't be read, and an
    // empty optional inside a good result when nothing matches.
    Result<std::optional<testing::Resolved>> gone = run.try_resolve("Ex. 5");
    EXPECT_EQ(gone.status().code(), Status::Code::io_error);
    EXPECT_NE(gone.status().message().find("Could not read the exhibit folder: " + place.file("Exhibits")),
              std::string::npos)
        << gone.status().message();
  }
}

// One run answers both lookups, with the file added in between. An empty answer or listing carried
// over from the first would make the second fail.
TEST(ExhibitMatching, FolderIsListedAfreshForEveryCitation) {
  TempFolder folder;
  StyleRun run(LinkerKind::word, exhibit_options(folder.str()));
  EXPECT_TRUE(run.matched_names("Ex. 5").empty());
  folder.touch("Ex. 5.pdf");
  EXPECT_EQ(run.matched_names("Ex. 5"), Names{"Ex. 5.pdf"});
}

TEST(ExhibitMatching, IdentifierExtractionKeepsLetterCase) {
  TempFolder folder;
  StyleRun word(LinkerKind::word, exhibit_options(folder.str()));
  StyleRun excel(LinkerKind::excel, exhibit_options(folder.str()));
  // The identifier is itself optional, so nullopt here stands for either no citation at all or a
  // citation without an identifier. Only the first citation of the text is looked at.
  auto identifier = [](StyleRun& run, std::string_view text) -> std::optional<std::string> {
    const std::vector<Citation> found = run.find(text);
    return found.empty() ? std::nullopt : found.front().identifier;
  };
  EXPECT_EQ(identifier(word, "see ex. 5a"), "5a");
  EXPECT_EQ(identifier(word, "Ex. 12AB"), std::nullopt);
  EXPECT_EQ(identifier(excel, "Ex. 12AB"), std::nullopt);
  EXPECT_EQ(identifier(excel, "Exhibit B, p. 4"), "B");
  EXPECT_EQ(identifier(word, "no citation"), std::nullopt);
}

// A cell that is only a number or a short word is a guess: it counts when a
// file bears that identifier, and then names it as written, cleaned.
TEST(ExhibitMatching, ABareCellIsATentativeCitation) {
  // The folder stays empty throughout. That separates the two steps: find reads the cell without
  // needing a file, while resolve drops the guess because none bears the identifier.
  TempFolder folder;
  StyleRun excel(LinkerKind::excel, exhibit_options(folder.str()));
  const std::vector<Citation> bare = excel.find("007");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_TRUE(bare[0].tentative);
  // The cleaned identifier serves the lookup, while text keeps the characters of the cell, so
  // "007" and "7" are both right here.
  EXPECT_EQ(bare[0].identifier, "7");
  EXPECT_EQ(bare[0].text, "007");
  EXPECT_FALSE(excel.resolve("007").has_value()) << "a guess without a file is no citation";
  const std::vector<Citation> written = excel.find("Ex. 7");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_FALSE(written[0].tentative);
  StyleRun word(LinkerKind::word, exhibit_options(folder.str()));
  EXPECT_TRUE(word.find("007").empty()) << "running text has no bare numbers";
}

}  // namespace
}  // namespace parvello

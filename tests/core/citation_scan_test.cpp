/*
 * Checks which stretches of a text count as exhibit citations and which identifier each one
 * yields. Tables pair a text with the citations expected from it; the scan's result is flattened
 * to tuples and compared as a whole list, so a missing, extra or reordered citation fails. The
 * same tables hold the cheap first test to the full scan. Extracting a single identifier is
 * checked separately, because it follows different rules from the scan.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "core/citation_scan.h"

namespace parvello {
namespace {

// (text the link covers, identifier, written)
using Cited = std::tuple<std::string, std::string, bool>;

std::vector<Cited> cited(std::string_view text) {
  std::vector<Cited> out;
  for (const CitedExhibit& c : find_exhibit_citations(text)) {
    // start and end are byte offsets into the text, with end exclusive. The covered text is copied
    // into a string, so the result does not depend on the caller's view.
    out.emplace_back(std::string(text.substr(c.start, c.end - c.start)), c.identifier, c.written);
  }
  return out;
}

struct ScanCase {
  std::string text;
  std::vector<Cited> expected;
};

void expect_citations(const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cited(c.text), c.expected);
    // The cheap first test never turns away a text that holds a citation.
    if (!c.expected.empty()) {
      // Checked in one direction only: the first test may let through a text without citations,
      // such as "Tex 5", and the scan then decides.
      EXPECT_TRUE(may_hold_exhibit_citation(c.text));
    }
  }
}

TEST(CitationScan, ACitationNeitherBeginsNorEndsInsideAWord) {
  expect_citations({
      {"Index. 5", {}},
      {"Apex 5 Holdings", {}},
      {"Tex 5", {}},
      {"the Exhibition", {}},
      {"Ex. 5and", {}},
      {"Ex. 12AB", {}},
      {"Ex. Memo", {}},
      {"Exhibit AB", {}},
      {"Ex_5xy", {}},
      {"Ex. 5.", {{"Ex. 5", "5", true}}},
      {"(Ex. 5)", {{"Ex. 5", "5", true}}},
      {"Ex. 5's terms", {{"Ex. 5", "5", true}}},
      {"Ex. 5A-1", {{"Ex. 5A", "5A", true}}},
      {"Ex. 5\u2014then", {{"Ex. 5", "5", true}}},
      {"Ex.5", {{"Ex.5", "5", true}}},
      {"EX. 5", {{"EX. 5", "5", true}}},
      {"ex. 5a", {{"ex. 5a", "5a", true}}},
      {"Ex.\u00a05", {{"Ex.\u00a05", "5", true}}},
      {"\u201cEx.\u20035\u201d", {{"Ex.\u20035", "5", true}}},
      {"see Ex 7, Ex_8 and EXHIBIT 9", {{"Ex 7", "7", true}, {"Ex_8", "8", true}, {"EXHIBIT 9", "9", true}}},
      {"Exhibit A and Ex. C", {{"Exhibit A", "A", true}, {"Ex. C", "C", true}}},
  });
}

TEST(CitationScan, ListsAndRangesFollowAPluralOnly) {
  expect_citations({
      {"Exhibits 5", {{"Exhibits 5", "5", true}}},
      {"Exhibits 3 and 4", {{"Exhibits 3", "3", true}, {"4", "4", true}}},
      {"Exhibits 3, 4, and 7.", {{"Exhibits 3", "3", true}, {"4", "4", true}, {"7", "7", true}}},
      {"EXHIBITS 3 AND 4", {{"EXHIBITS 3", "3", true}, {"4", "4", true}}},
      {"Exs. 3\u20135", {{"Exs. 3", "3", true}, {"3\u20135", "4", false}, {"5", "5", true}}},
      {"Exs. 3-5", {{"Exs. 3", "3", true}, {"3-5", "4", false}, {"5", "5", true}}},
      {"Exs. 3 to 5", {{"Exs. 3", "3", true}, {"3 to 5", "4", false}, {"5", "5", true}}},
      {"Exhibits 2 through 4 and 9",
       {{"Exhibits 2", "2", true}, {"2 through 4", "3", false}, {"4", "4", true}, {"9", "9", true}}},
      {"Exhibits A and B", {{"Exhibits A", "A", true}, {"B", "B", true}}},
      {"Exhibits A\u2013C", {{"Exhibits A", "A", true}, {"A\u2013C", "B", false}, {"C", "C", true}}},
      {"Exs. 1, 3\u20134", {{"Exs. 1", "1", true}, {"3", "3", true}, {"4", "4", true}}},
      // A singular lead names one exhibit: "4" may be its page.
      {"Ex. 3, 4", {{"Ex. 3", "3", true}}},
      {"Exhibit 3 and 4", {{"Exhibit 3", "3", true}}},
      // The list ends where its members change kind or stop making a range.
      {"Exhibits 3 and a declaration", {{"Exhibits 3", "3", true}}},
      {"Exhibits A and a declaration", {{"Exhibits A", "A", true}}},
      {"Exhibits 5A-1", {{"Exhibits 5A", "5A", true}}},
      {"Exs. 5\u20133", {{"Exs. 5", "5", true}}},
      {"Exhibits 3 to the motion", {{"Exhibits 3", "3", true}}},
      {"Exhibits 3 and 4; see Ex. 9", {{"Exhibits 3", "3", true}, {"4", "4", true}, {"Ex. 9", "9", true}}},
  });
}

TEST(CitationScan, AnOverlongRangeKeepsItsEndsOnly) {
  std::vector<Cited> ends = cited("Exs. 1-100000");
  EXPECT_EQ(ends, (std::vector<Cited>{{"Exs. 1", "1", true}, {"100000", "100000", true}}));
}

// The second text does hold "Ex. 5", but one invalid byte after it empties the whole result.
TEST(CitationScan, TextsWithoutAnyLeadOrNotUtf8HoldNoCitation) {
  EXPECT_FALSE(may_hold_exhibit_citation("See the declaration at page 5."));
  EXPECT_TRUE(cited("See Ex. 5 \xff").empty());
}

// Pattern order beats position: "Ex. 5" wins although "Exhibit 7" comes first. The plural
// "Exhibits 5", which the scan accepts, gives nothing here.
TEST(CitationScan, IdentifierExtractionTakesThePatternsInOrder) {
  EXPECT_EQ(extract_exhibit_identifier("see ex. 5a"), "5a");
  EXPECT_EQ(extract_exhibit_identifier("Exhibit 7 and Ex. 5"), "5");
  EXPECT_EQ(extract_exhibit_identifier("Ex. 12AB"), std::nullopt);
  EXPECT_EQ(extract_exhibit_identifier("Exhibits 5"), std::nullopt);
}

}  // namespace
}  // namespace parvello

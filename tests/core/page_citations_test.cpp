#include <gtest/gtest.h>

#include "test_engine.h"

namespace parvello {
namespace {

using testing::TestEngine;
using Triples = std::vector<std::pair<std::string, long long>>;

Triples triples(const TestEngine& engine, std::string_view text) {
  Triples out;
  for (const PageCitation& c : engine.find_page_number_in_text(text)) out.emplace_back(c.identifier, c.page);
  return out;
}

TestEngine learned(LinkerKind kind, const std::string& example, long long page) {
  TestEngine engine(kind);
  engine.set_page_automation(true, example, page);
  return engine;
}

struct LearnCase {
  std::string example;
  long long page;
  bool learned;
};

TEST(PageCitations, LearningFromOneExample) {
  const LearnCase cases[] = {
      {"Ex. 5 at p. 12", 12, true},
      {"Ex. 5 at pp. 12-14", 12, true},
      {"Ex. 5 at 12-13", 12, true},
      {"Ex. 5, p. 12", 12, true},
      {"Exhibit A, page 7", 7, true},
      {"Exhibit 12A, pages 4-5", 4, true},
      {"Ex. 5, 12", 12, true},
      {"  Ex.\u00a05 at p.\u00a012  ", 12, true},
      {"Ex. 5 at p. 12", 13, false},
      {"Ex. 5 at p. 007", 7, false},
      {"Exhibit 5 (Decl.) at 12", 12, false},
      {"Ex 5 at p. 3", 3, false},
      {"no citation at p. 3", 3, false},
  };
  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    for (const LearnCase& c : cases) {
      SCOPED_TRACE(c.example);
      TestEngine engine = learned(kind, c.example, c.page);
      EXPECT_EQ(engine.page_pattern_regex().has_value(), c.learned);
      EXPECT_EQ(engine.exhibit_group_index().has_value(), c.learned);
      EXPECT_TRUE(engine.page_automation_enabled());
    }
  }
}

TEST(PageCitations, TheTwoLinkersReadIdentifiersDifferently) {
  // Word reads "12A" where the page pattern finds "12AB"; Excel finds none.
  EXPECT_FALSE(learned(LinkerKind::word, "Ex. 12AB at 5", 5).page_pattern_regex());
  EXPECT_FALSE(learned(LinkerKind::excel, "Ex. 12AB at 5", 5).page_pattern_regex());
}

TEST(PageCitations, LearnedPatternIsTheFourPiecesJoined) {
  TestEngine engine = learned(LinkerKind::word, "Ex. 5 at p. 12", 12);
  EXPECT_EQ(*engine.page_pattern_regex(),
            R"((?:Ex\.|Exhibit)\s*(\d+[A-Za-z]*|[A-Za-z]+\d*|[A-Za-z]+)(?:(?!(?:Ex\.|Exhibit)\s*\w)[^.]*?)at\s+pp?\.?\s*(\d+))");
  EXPECT_EQ(engine.exhibit_group_index(), 1);
  EXPECT_EQ(engine.page_group_index(), 2);
}

struct ApplyCase {
  std::string example;
  long long page;
  std::string text;
  Triples expected;
};

TEST(PageCitations, ApplyingThePattern) {
  const ApplyCase cases[] = {
      {"Ex. 5 at p. 12", 12, "Ex. 5 at p. 12; Ex. 6 at pp. 4-5", {{"5", 12}, {"6", 4}}},
      {"Ex. 5 at p. 12", 12, "exhibit b AT P 9", {{"b", 9}}},
      {"Ex. 5 at p. 12", 12, "Ex. 5 and Exhibit 7 at p. 3", {{"5", 3}}},
      {"Ex. 5 at p. 12", 12, "Exhibit 7 at p. 3", {{"7", 3}}},
      {"Ex. 5 at p. 12", 12, "Ex. 5. Id. at p. 3", {}},
      {"Ex. 5 at p. 12", 12, "Ex 5 at p. 3 and Ex_6 at p. 4", {}},
      {"Ex. 5 at p. 12", 12, "Ex.5 at p. 3; EXHIBIT 6 at p. 4", {{"5", 3}, {"6", 4}}},
      {"Ex. 5 at p. 12", 12, "Ex.\u00a05, at\u00a0p.\u00a03 \u2014 \u201cquoted\u201d", {{"5", 3}}},
      {"Ex. 5, 12", 12, "Ex. 15", {{"1", 5}}},
      {"Ex. 5, 12", 12, "Ex. 5 (Letter dated 2020)", {{"5", 2020}}},
      {"Ex. 5 at p. 12", 12, "Ex. 5 at p. 99999999999999999999999", {}},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(triples(learned(LinkerKind::word, c.example, c.page), c.text), c.expected);
  }
}

TEST(PageCitations, OffOrWithoutPatternGivesNothing) {
  TestEngine off(LinkerKind::word);
  EXPECT_TRUE(triples(off, "Ex. 5 at p. 12").empty());

  TestEngine page_zero = learned(LinkerKind::excel, "Ex. 5 at p. 12", 0);
  EXPECT_FALSE(page_zero.page_pattern_regex());
  EXPECT_TRUE(triples(page_zero, "Ex. 5 at p. 12").empty());

  TestEngine switched_off = learned(LinkerKind::word, "Ex. 5 at p. 12", 12);
  switched_off.set_page_automation(false);
  EXPECT_FALSE(switched_off.page_pattern_regex());
  EXPECT_FALSE(switched_off.page_automation_enabled());
  EXPECT_TRUE(triples(switched_off, "Ex. 5 at p. 12").empty());
}

TEST(PageCitations, AFailedExampleKeepsTheEarlierPattern) {
  TestEngine engine = learned(LinkerKind::word, "Ex. 5 at p. 12", 12);
  engine.set_page_automation(true, "Ex. 5 at p. 12", 13);
  ASSERT_TRUE(engine.page_pattern_regex());
  EXPECT_EQ(triples(engine, "Ex. 8 at p. 2"), (Triples{{"8", 2}}));
  EXPECT_EQ(engine.exemplary_page_number(), 13);
}

}  // namespace
}  // namespace parvello

#include <gtest/gtest.h>

#include "core/page_pattern.h"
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
      {"Ex. 5 at p. 12", 0, false},
      {"Ex. 5 at p. 12", -12, false},
      {"Ex. 5 at p. 007", 7, false},
      {"Exhibit 5 (Decl.) at 12", 12, false},
      {"Ex 5 at p. 3", 3, false},
      {"no citation at p. 3", 3, false},
      {"Ex. 12AB at 5", 5, false},
      {"", 3, false},
  };
  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    for (const LearnCase& c : cases) {
      SCOPED_TRACE(c.example + " [" + std::to_string(c.page) + "]");
      TestEngine engine(kind);
      Status status = engine.set_page_automation(true, c.example, c.page);
      EXPECT_EQ(status.ok(), c.learned) << status.message();
      EXPECT_EQ(engine.page_pattern_regex().has_value(), c.learned);
      EXPECT_EQ(engine.exhibit_group_index().has_value(), c.learned);
      EXPECT_TRUE(engine.page_automation_enabled());
      if (!c.learned) {
        EXPECT_EQ(status.code(), Status::Code::invalid_argument);
        EXPECT_EQ(status.message().rfind("Could not learn the page-citation style: ", 0), 0u) << status.message();
      }
    }
  }
}

TEST(PageCitations, TheRefusalSaysWhy) {
  TestEngine engine(LinkerKind::word);
  EXPECT_EQ(engine.set_page_automation(true, "Ex. 5 at p. 12", 13).message(),
            "Could not learn the page-citation style: page 13 does not appear in 'Ex. 5 at p. 12'");
  Result<PagePattern> zero = learn_page_pattern("Ex. 5 at p. 12", 0);
  ASSERT_FALSE(zero.ok());
  EXPECT_NE(zero.status().message().find("0"), std::string::npos);
  Result<PagePattern> none = learn_page_pattern("see page 3", 3);
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.status().message().find("'see page 3'"), std::string::npos);
}

TEST(PageCitations, LearnedPatternIsTheFourPiecesJoined) {
  TestEngine engine = learned(LinkerKind::word, "Ex. 5 at p. 12", 12);
  EXPECT_EQ(*engine.page_pattern_regex(),
            R"((?:Ex\.|Exhibit)\s*(\d+[A-Za-z]*|[A-Za-z]+\d*|[A-Za-z]+)(?:(?!\bEx(?:hibits?|s)?(?![a-z]))[^.])*?at\s+pp?\.?\s*(\d+))");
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
      // The stretch to the page runs over no other citation.
      {"Ex. 5 at p. 12", 12, "Ex. 5 and Exhibit 7 at p. 3", {{"7", 3}}},
      {"Ex. 5 at p. 12", 12, "Ex. 5 and Ex 7 at p. 3", {}},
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

TEST(PageCitations, OffGivesNothing) {
  TestEngine off(LinkerKind::word);
  EXPECT_TRUE(triples(off, "Ex. 5 at p. 12").empty());

  TestEngine switched_off = learned(LinkerKind::word, "Ex. 5 at p. 12", 12);
  EXPECT_TRUE(switched_off.set_page_automation(false).ok());
  EXPECT_FALSE(switched_off.page_pattern_regex());
  EXPECT_FALSE(switched_off.page_automation_enabled());
  EXPECT_TRUE(triples(switched_off, "Ex. 5 at p. 12").empty());
}

TEST(PageCitations, AFailedExampleLeavesNoEarlierPatternInForce) {
  TestEngine engine = learned(LinkerKind::word, "Ex. 5 at p. 12", 12);
  ASSERT_TRUE(engine.page_pattern_regex());
  EXPECT_FALSE(engine.set_page_automation(true, "Ex. 5 at p. 12", 13).ok());
  EXPECT_FALSE(engine.page_pattern_regex());
  EXPECT_TRUE(triples(engine, "Ex. 8 at p. 2").empty());
  EXPECT_EQ(engine.find_page_of_citation("Ex. 8 at p. 2", 0, "8"), std::nullopt);
  EXPECT_FALSE(engine.build_page_pattern());
}

// Every example cites page 12.
struct OwnPageCase {
  std::string example;
  std::string text;
  // Each citation of the text (its first characters) with the page it gets.
  std::vector<std::pair<std::string, std::optional<long long>>> pages;
};

// A citation's page is the one written with it: the pattern must match at
// the citation itself, never at a later citation of the same exhibit.
TEST(PageCitations, ACitationGetsOnlyThePageWrittenWithIt) {
  const OwnPageCase cases[] = {
      {"Ex. 5 at p. 12", "Ex. 5, p. 3 and later Ex. 5 at p. 9", {{"Ex. 5, p", std::nullopt}, {"Ex. 5 at", 9}}},
      {"Ex. 5 at 12", "Ex. 5 at p. 12; Ex. 5, p. 3 and Ex. 5 at 7",
       {{"Ex. 5 at p", std::nullopt}, {"Ex. 5, p", std::nullopt}, {"Ex. 5 at 7", 7}}},
      {"Ex. 5, p. 12", "Ex. 5, p. 3 and Ex. 5 at 7", {{"Ex. 5, p", 3}, {"Ex. 5 at", std::nullopt}}},
      {"Ex. 5 at p. 12", "Ex. 5 and Exhibit 7 at p. 3", {{"Ex. 5 and", std::nullopt}, {"Exhibit 7", 3}}},
      {"Ex. 5, 12", "Ex. 15", {{"Ex. 15", std::nullopt}}},
      {"Ex. 5 at p. 12", "Ex. 5 at p. 0", {{"Ex. 5", std::nullopt}}},
  };
  for (const OwnPageCase& c : cases) {
    SCOPED_TRACE(c.text);
    TestEngine engine = learned(LinkerKind::word, c.example, 12);
    std::vector<std::pair<std::string, std::optional<long long>>> found;
    for (const CitedExhibit& cited : find_exhibit_citations(c.text)) {
      std::string head = c.text.substr(cited.start);
      found.emplace_back(head, engine.find_page_of_citation(c.text, cited.start, cited.identifier));
    }
    ASSERT_EQ(found.size(), c.pages.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].first.rfind(c.pages[i].first, 0), 0u) << found[i].first;
      EXPECT_EQ(found[i].second, c.pages[i].second) << c.pages[i].first;
    }
  }
}

}  // namespace
}  // namespace parvello

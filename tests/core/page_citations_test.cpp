// Page citations: the page style learned from the user's one example when a
// run's settings are checked, the learned pattern applied to text, and the
// page each exhibit citation of running text carries.
#include <gtest/gtest.h>

#include "core/citation_scan.h"
#include "core/page_pattern.h"
#include "core/text.h"
#include "tests/core/style_run.h"
#include "tests/support/temp_folder.h"

namespace parvello {
namespace {

using testing::page_options;
using testing::StyleRun;
using testing::TempFolder;
using Triples = std::vector<std::pair<std::string, long long>>;

// Every occurrence of the learned pattern in the text: the identifier
// (group 1) and the page (group 2), a page too long to read left out.
Triples triples(const LinkSettings& settings, std::string_view text) {
  Triples out;
  if (!settings.page_pattern()) return out;
  for (const RegexMatch& match : settings.page_pattern()->regex.find_all(text)) {
    std::optional<long long> page = parse_ascii_digits(match.group(2));
    if (page) out.emplace_back(match.group(1), *page);
  }
  return out;
}

Result<LinkSettings> learned(const TempFolder& folder, const std::string& example, long long page) {
  return LinkSettings::check(page_options(folder.str(), example, page));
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
  TempFolder folder;
  for (const LearnCase& c : cases) {
    SCOPED_TRACE(c.example + " [" + std::to_string(c.page) + "]");
    Result<LinkSettings> settings = learned(folder, c.example, c.page);
    const Status& status = settings.status();
    EXPECT_EQ(status.ok(), c.learned) << status.message();
    if (c.learned) {
      EXPECT_TRUE(settings->page_pattern().has_value());
    } else {
      EXPECT_EQ(status.code(), Status::Code::invalid_argument);
      // An empty example is refused by the settings check before any
      // learning, with the message the window and the command line share.
      const char* refusal = c.example.empty() ? "Please enter both exemplary citation and page number"
                                              : "Could not learn the page-citation style: ";
      EXPECT_EQ(status.message().rfind(refusal, 0), 0u) << status.message();
      Result<PagePattern> learner = learn_page_pattern(c.example, c.page);
      EXPECT_FALSE(learner.ok());
      EXPECT_EQ(learner.status().message().rfind("Could not learn the page-citation style: ", 0), 0u)
          << learner.status().message();
    }
  }
}

TEST(PageCitations, TheRefusalSaysWhy) {
  TempFolder folder;
  EXPECT_EQ(learned(folder, "Ex. 5 at p. 12", 13).status().message(),
            "Could not learn the page-citation style: page 13 does not appear in 'Ex. 5 at p. 12'");
  Result<PagePattern> zero = learn_page_pattern("Ex. 5 at p. 12", 0);
  ASSERT_FALSE(zero.ok());
  EXPECT_NE(zero.status().message().find("0"), std::string::npos);
  Result<PagePattern> none = learn_page_pattern("see page 3", 3);
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.status().message().find("'see page 3'"), std::string::npos);
}

TEST(PageCitations, LearnedPatternIsTheFourPiecesJoined) {
  TempFolder folder;
  Result<LinkSettings> settings = learned(folder, "Ex. 5 at p. 12", 12);
  ASSERT_TRUE(settings.ok() && settings->page_pattern());
  EXPECT_EQ(settings->page_pattern()->text,
            R"((?:Ex\.|Exhibit)\s*(\d+[A-Za-z]*|[A-Za-z]+\d*|[A-Za-z]+)(?:(?!\bEx(?:hibits?|s)?(?![a-z]))[^.])*?at\s+pp?\.?\s*(\d+))");
  // The identifier is group 1, the page group 2.
  EXPECT_EQ(triples(*settings, "Ex. 5 at p. 12"), (Triples{{"5", 12}}));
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
  TempFolder folder;
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.text);
    Result<LinkSettings> settings = learned(folder, c.example, c.page);
    ASSERT_TRUE(settings.ok()) << settings.status().message();
    EXPECT_EQ(triples(*settings, c.text), c.expected);
  }
}

// Without page links a run has no pattern, and no citation gets a page.
TEST(PageCitations, OffGivesNothing) {
  TempFolder folder;
  LinkOptions off = page_options(folder.str(), "Ex. 5 at p. 12", 12);
  off.page_links = false;
  StyleRun run(LinkerKind::word, off);
  EXPECT_FALSE(run.settings().page_pattern());
  EXPECT_TRUE(triples(run.settings(), "Ex. 5 at p. 12").empty());
  const std::vector<Citation> found = run.find("Ex. 5 at p. 12");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].page, std::nullopt);
}

// An example that teaches nothing gives no settings at all: no run starts
// with a pattern of an earlier example, or with none where one was asked.
TEST(PageCitations, AFailedExampleGivesNoRun) {
  TempFolder folder;
  ASSERT_TRUE(learned(folder, "Ex. 5 at p. 12", 12).ok());
  Result<LinkSettings> refused = learned(folder, "Ex. 5 at p. 12", 13);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().code(), Status::Code::invalid_argument);
}

// Every example cites page 12.
struct OwnPageCase {
  std::string example;
  std::string text;
  // Each citation of the text (its first characters) with the page it gets.
  std::vector<std::pair<std::string, std::optional<long long>>> pages;
};

// A citation's page is the one written with it: a form (the taught one or
// a standard one) must match at the citation itself, never at a later
// citation of the same exhibit.
TEST(PageCitations, ACitationGetsOnlyThePageWrittenWithIt) {
  const OwnPageCase cases[] = {
      {"Ex. 5 at p. 12", "Ex. 5, p. 3 and later Ex. 5 at p. 9", {{"Ex. 5, p", 3}, {"Ex. 5 at", 9}}},
      {"Ex. 5 at 12", "Ex. 5 at p. 12; Ex. 5, p. 3 and Ex. 5 at 7",
       {{"Ex. 5 at p", 12}, {"Ex. 5, p", 3}, {"Ex. 5 at 7", 7}}},
      {"Ex. 5, p. 12", "Ex. 5, p. 3 and Ex. 5 at 7", {{"Ex. 5, p", 3}, {"Ex. 5 at", 7}}},
      {"Ex. 5 at p. 12", "Ex. 5 and Exhibit 7 at p. 3", {{"Ex. 5 and", std::nullopt}, {"Exhibit 7", 3}}},
      {"Ex. 5, 12", "Ex. 15", {{"Ex. 15", std::nullopt}}},
      {"Ex. 5 at p. 12", "Ex. 5 at p. 0", {{"Ex. 5", std::nullopt}}},
  };
  TempFolder folder;
  for (const OwnPageCase& c : cases) {
    SCOPED_TRACE(c.text);
    StyleRun run(LinkerKind::word, page_options(folder.str(), c.example, 12));
    std::vector<std::pair<std::string, std::optional<long long>>> found;
    for (const Citation& citation : run.find(c.text)) {
      found.emplace_back(c.text.substr(citation.start), citation.page);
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

// The court profiles compiled in from filing/courts/: every file reads, each
// court has the values its rules give, and a malformed profile is refused
// with the file and the field named.
#include <gtest/gtest.h>

#include "filing/court_profile.h"

namespace parvello::testing {
namespace {

using filing::CourtProfile;

// Decimal megabytes: 35 MB is 35,000,000 bytes, not 36,700,160.
constexpr long long kMegabyte = 1000 * 1000;

// The rows of the table fill these fields by position, so both must keep the same order; two
// neighbouring bools exchanged would still compile. An optional given as {} is empty and stands
// for a limit the court does not set.
struct Expected {
  const char* name;
  std::optional<long long> size_cap;
  std::optional<int> page_cap;
  bool covers, numbered_across, searchable;
  std::optional<std::string> pdfa;
  bool bookmarks, page_counter, opens_with_bookmarks, outside_links;
};

TEST(CourtProfiles, EachCourtHasTheValuesOfItsRules) {
  const std::vector<Expected> expected = {
      {"ca2", {}, {}, false, false, true, {}, false, false, false, true},
      {"ca9-er", 100 * kMegabyte, 300, true, true, false, {}, false, false, false, true},
      {"cacd", 35 * kMegabyte, {}, false, false, false, {}, false, false, false, true},
      {"cafc", {}, {}, true, true, false, {}, false, false, false, true},
      {"cal-8.74", 25 * kMegabyte, {}, false, false, true, {}, true, true, false, true},
      {"cand", 50 * kMegabyte, {}, false, false, false, {}, false, false, false, true},
      {"gand", 15 * kMegabyte, {}, false, false, false, {}, false, false, false, true},
      {"generic", {}, {}, false, false, false, {}, false, false, false, true},
      {"ny-1245", 100 * kMegabyte, {}, false, false, true, "any", true, false, true, true},
      {"tx", {}, {}, false, false, true, {}, true, false, false, false},
  };
  Result<std::vector<CourtProfile>> profiles = filing::court_profiles();
  ASSERT_TRUE(profiles.ok()) << profiles.status().message();
  // Rows and profiles are paired by index, so the table has to follow the order of
  // court_profiles(), which is by name. The sizes are asserted first because one counter indexes
  // both; a new profile needs a row here.
  ASSERT_EQ(profiles->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CourtProfile& profile = (*profiles)[i];
    const Expected& want = expected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(profile.name, want.name);
    EXPECT_FALSE(profile.rule.empty());
    EXPECT_FALSE(profile.source.empty());
    EXPECT_EQ(profile.size_cap_bytes, want.size_cap);
    EXPECT_EQ(profile.volume_page_cap, want.page_cap);
    EXPECT_EQ(profile.volume_covers, want.covers);
    EXPECT_EQ(profile.pages_numbered_across_volumes, want.numbered_across);
    EXPECT_EQ(profile.searchable_text, want.searchable);
    EXPECT_EQ(profile.pdfa, want.pdfa);
    EXPECT_EQ(profile.bookmark_per_exhibit, want.bookmarks);
    EXPECT_EQ(profile.page_counter_matches_printed_numbers, want.page_counter);
    EXPECT_EQ(profile.opens_with_bookmarks, want.opens_with_bookmarks);
    EXPECT_EQ(profile.outside_links_allowed, want.outside_links);
  }
}

TEST(CourtProfiles, AnUnknownNameIsRefusedNamingTheKnownOnes) {
  // "cal" is the beginning of "cal-8.74", so this also shows that a name has to match as a whole.
  Result<CourtProfile> found = filing::find_court_profile("cal");
  ASSERT_EQ(found.status().code(), Status::Code::invalid_argument);
  EXPECT_EQ(found.status().message(),
            "Unknown court profile 'cal'; known profiles: ca2, ca9-er, cacd, cafc, cal-8.74, cand, gand, generic, "
            "ny-1245, tx");
  ASSERT_TRUE(filing::find_court_profile("cal-8.74").ok());
}

TEST(CourtProfiles, SummaryGivesTheRulesInShort) {
  // Only rules that bind are named, so a cap of 100,000,000 bytes gives "100 MB a file" while the
  // unset flags of ca9-er are passed over. For tx it is a false value, outside_links_allowed, that
  // yields the last part.
  EXPECT_EQ(filing::court_rules_summary(*filing::find_court_profile("ca9-er")),
            "100 MB a file; 300 pages a volume; volume covers; pages numbered across volumes");
  EXPECT_EQ(filing::court_rules_summary(*filing::find_court_profile("tx")),
            "searchable text; a bookmark per exhibit; no links outside the file");
  EXPECT_EQ(filing::court_rules_summary(*filing::find_court_profile("generic")), "no court-specific rules");
}

// A profile file with one field changed, as the tests of its faults need it.
std::string profile_with(const std::string& field, const std::string& value) {
  std::string json = std::string(filing::builtin_court_files().front().json);
  // The field is found as plain text, so the profile has to be written with exactly one space
  // after the colon. If it is not found the JSON comes back unchanged and still valid, and the
  // case that asked for the change fails.
  const std::string key = "\"" + field + "\": ";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return json;
  // The old value ends at the first comma or line break, so a field changed this way must not have
  // a comma within its value.
  const std::size_t end = json.find_first_of(",\n", at + key.size());
  // An empty value drops the field along with the comma after it; any other value replaces the old
  // one and keeps that comma. The value is raw JSON, so a text needs its own quotes.
  return json.substr(0, at) + (value.empty() ? "" : key + value) + json.substr(end + (value.empty() ? 1 : 0));
}

TEST(CourtProfiles, AMalformedProfileIsRefusedNamingFileAndField) {
  struct Case {
    std::string json;
    std::string message;
  };
  // The last case lacks every required field as well, yet the unknown one is reported, so unknown
  // fields are looked for before missing ones.
  const std::vector<Case> cases = {
      {"{", "not JSON"},
      {"[]", "a profile is one JSON object"},
      {profile_with("size_cap_bytes", ""), "the field \"size_cap_bytes\" is missing"},
      {profile_with("size_cap_bytes", "-5"), "\"size_cap_bytes\" must be a whole number above 0, or null"},
      {profile_with("searchable_text", "\"yes\""), "\"searchable_text\" must be true or false"},
      {profile_with("name", "\"Cal 8.74\""), "\"name\" may hold only lower case letters, digits, '.' and '-'"},
      {profile_with("rule", "\"\""), "\"rule\" must be a text that is not empty"},
      {"{\"colour\": 1}", "unknown field \"colour\""},
  };
  for (const Case& c : cases) {
    Result<CourtProfile> profile = filing::parse_court_profile("courts/x.json", c.json);
    ASSERT_FALSE(profile.ok()) << c.json;
    EXPECT_EQ(profile.status().code(), Status::Code::corrupt);
    // Matched at position 0 only, so the message has to begin with the file and the fault but may
    // go on with further detail.
    EXPECT_EQ(profile.status().message().rfind("Court profile courts/x.json: " + c.message, 0), 0u)
        << profile.status().message();
  }
}

}  // namespace
}  // namespace parvello::testing

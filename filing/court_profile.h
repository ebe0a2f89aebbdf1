// Court profiles: what a court asks of a filed PDF, as data.
//
// Each profile is one JSON file of filing/courts/ (its README lists the
// fields), compiled into the program, so adding a court is adding a file
// and an installed program needs no data folder. A profile names the rule
// and where the court states it, and gives the size cap per file, the page
// cap per volume, whether volumes get covers and pages run on across them,
// and whether searchable text, PDF/A, a bookmark per exhibit, a page counter
// showing the printed numbers and opening with the bookmarks panel are
// required and links outside the file allowed.
//
// Entry points:
//   court_profiles()            every built-in profile, by name; corrupt
//                               naming the file and field when one is
//                               malformed (the tests read them all)
//   find_court_profile(name)    the profile; invalid_argument "Unknown court
//                               profile 'x'; known profiles: cacd, ..." when
//                               there is none of that name
//   parse_court_profile(file, json)  one profile from its file's text;
//                               corrupt naming `file` and the field
//   court_rules_summary(profile)  "35 MB a file; searchable text; ..."
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace parvello::filing {

struct CourtProfile {
  std::string name;    // what --court takes: "cal-8.74"
  std::string court;   // "California Courts of Appeal"
  std::string rule;    // what the court asks, in one sentence
  std::string source;  // "Cal. Rules of Court, rule 8.74"
  std::optional<long long> size_cap_bytes;
  std::optional<int> volume_page_cap;
  bool volume_covers = false;
  bool pages_numbered_across_volumes = false;
  bool searchable_text = false;
  // None: PDF/A not required; "any": any level; else the level ("2b").
  std::optional<std::string> pdfa;
  bool bookmark_per_exhibit = false;
  bool page_counter_matches_printed_numbers = false;
  bool opens_with_bookmarks = false;
  bool outside_links_allowed = true;
};

// A profile's file as compiled in: its name ("courts/cacd.json") and text.
struct CourtProfileSource {
  std::string_view file;
  std::string_view json;
};

const std::vector<CourtProfileSource>& builtin_court_files();

Result<CourtProfile> parse_court_profile(std::string_view file, std::string_view json);
Result<std::vector<CourtProfile>> court_profiles();
Result<CourtProfile> find_court_profile(std::string_view name);

std::string court_rules_summary(const CourtProfile& profile);

}  // namespace parvello::filing

/*
 * Turns the compiled-in JSON texts into checked CourtProfile values, looks one up by name and
 * words its rules as one line. A text goes through parse_court_profile to profile_of, which reads
 * its fields through a FieldReader; the helpers report a bad field by throwing, and
 * parse_court_profile turns the throw into a corrupt status that starts with the file's name.
 * court_profiles builds the whole list anew on each call, and find_court_profile searches that
 * list. Nothing parsed is kept between calls, so callers get values of their own.
 */
#include "filing/court_profile.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace parvello::filing {

namespace {

using nlohmann::json;

// The stricter reading of a court's "MB": a million bytes.
constexpr long long kBytesPerMegabyte = 1000 * 1000;

// The names profile_of accepts as keys. A new field has to be added both here and in profile_of:
// read there but not listed here, it fails as unknown when present and as missing when absent;
// listed here but not read there, it is accepted and ignored.
const std::set<std::string>& known_fields() {
  static const std::set<std::string> fields = {"name",
                                               "court",
                                               "rule",
                                               "source",
                                               "size_cap_bytes",
                                               "volume_page_cap",
                                               "volume_covers",
                                               "pages_numbered_across_volumes",
                                               "searchable_text",
                                               "pdfa",
                                               "bookmark_per_exhibit",
                                               "page_counter_matches_printed_numbers",
                                               "opens_with_bookmarks",
                                               "outside_links_allowed"};
  return fields;
}

// Reads the fields of one file, throwing the message that names the field.
class FieldReader {
 public:
  // Keeps a reference, not a copy, so the JSON object must outlive the reader.
  explicit FieldReader(const json& object) : object_(object) {}

  // Every other reader goes through here, so no field can be left out: one that does not apply is
  // written as null where null is accepted, or as false.
  const json& field(const std::string& key) const {
    auto found = object_.find(key);
    if (found == object_.end()) throw std::runtime_error("the field \"" + key + "\" is missing");
    return *found;
  }
  std::string text(const std::string& key) const {
    const json& value = field(key);
    if (!value.is_string() || value.get<std::string>().empty()) {
      throw std::runtime_error("\"" + key + "\" must be a text that is not empty");
    }
    return value.get<std::string>();
  }
  bool flag(const std::string& key) const {
    const json& value = field(key);
    if (!value.is_boolean()) throw std::runtime_error("\"" + key + "\" must be true or false");
    return value.get<bool>();
  }
  // Null means no cap, while 0, a negative number and a number written with a fraction such as
  // 35.0 are refused. The type is tested before the value is fetched, so a text gets this message
  // and not the JSON library's own.
  std::optional<long long> cap(const std::string& key) const {
    const json& value = field(key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_number_integer() || value.get<long long>() < 1) {
      throw std::runtime_error("\"" + key + "\" must be a whole number above 0, or null");
    }
    return value.get<long long>();
  }
  // Tells null from missing: null gives no value, a missing key throws in field(), and an empty
  // text is refused by text().
  std::optional<std::string> optional_text(const std::string& key) const {
    if (field(key).is_null()) return std::nullopt;
    return text(key);
  }

 private:
  const json& object_;
};

// True for an empty name as well; profile_of has already refused that through text().
bool is_profile_name(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
}

CourtProfile profile_of(const json& object) {
  if (!object.is_object()) throw std::runtime_error("a profile is one JSON object");
  // Unknown keys are refused before any field is read, so a misspelt key is reported under the
  // spelling used in the file and not as the missing field it was meant to be.
  for (const auto& [key, value] : object.items()) {
    if (!known_fields().count(key)) throw std::runtime_error("unknown field \"" + key + "\"");
  }
  const FieldReader read(object);
  CourtProfile profile;
  profile.name = read.text("name");
  if (!is_profile_name(profile.name)) {
    throw std::runtime_error("\"name\" may hold only lower case letters, digits, '.' and '-'");
  }
  profile.court = read.text("court");
  profile.rule = read.text("rule");
  profile.source = read.text("source");
  profile.size_cap_bytes = read.cap("size_cap_bytes");
  if (std::optional<long long> pages = read.cap("volume_page_cap")) profile.volume_page_cap = static_cast<int>(*pages);
  profile.volume_covers = read.flag("volume_covers");
  profile.pages_numbered_across_volumes = read.flag("pages_numbered_across_volumes");
  profile.searchable_text = read.flag("searchable_text");
  profile.pdfa = read.optional_text("pdfa");
  profile.bookmark_per_exhibit = read.flag("bookmark_per_exhibit");
  profile.page_counter_matches_printed_numbers = read.flag("page_counter_matches_printed_numbers");
  profile.opens_with_bookmarks = read.flag("opens_with_bookmarks");
  profile.outside_links_allowed = read.flag("outside_links_allowed");
  return profile;
}

// Shortens only exact multiples, so a cap is never shown rounded: 35000000 gives "35 MB", 1500000
// gives "1500000 bytes".
std::string megabytes(long long bytes) {
  if (bytes % kBytesPerMegabyte == 0) return std::to_string(bytes / kBytesPerMegabyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string names_of(const std::vector<CourtProfile>& profiles) {
  std::string names;
  for (const CourtProfile& profile : profiles) names += (names.empty() ? "" : ", ") + profile.name;
  return names;
}

}  // namespace

Result<CourtProfile> parse_court_profile(std::string_view file, std::string_view text) {
  const std::string where = "Court profile " + std::string(file) + ": ";
  json object;
  try {
    // Parsed in a try of its own so that broken syntax is reported as "not JSON", apart from the
    // field errors caught below.
    object = json::parse(text);
  } catch (const json::parse_error& error) {
    return Status::corrupt(where + "not JSON (" + error.what() + ")");
  }
  try {
    return profile_of(object);
  } catch (const std::exception& error) {
    return Status::corrupt(where + error.what());
  }
}

Result<std::vector<CourtProfile>> court_profiles() {
  std::vector<CourtProfile> profiles;
  std::set<std::string> names;
  for (const CourtProfileSource& source : builtin_court_files()) {
    Result<CourtProfile> profile = parse_court_profile(source.file, source.json);
    // One malformed profile fails the whole list, and with it every find_court_profile call, even
    // for another name.
    if (!profile.ok()) return profile.status();
    // The set takes a copy of the name, so the profile can still be moved into the list below.
    // insert gives false for a name already held, and the later file is the one reported.
    if (!names.insert(profile->name).second) {
      return Status::corrupt("Court profile " + std::string(source.file) + ": the name \"" + profile->name +
                             "\" is taken by another profile");
    }
    profiles.push_back(std::move(profile).value());
  }
  // Makes the order independent of the order of the built-in files; the known names in
  // find_court_profile's message follow it.
  std::sort(profiles.begin(), profiles.end(),
            [](const CourtProfile& a, const CourtProfile& b) { return a.name < b.name; });
  return profiles;
}

Result<CourtProfile> find_court_profile(std::string_view name) {
  Result<std::vector<CourtProfile>> profiles = court_profiles();
  if (!profiles.ok()) return profiles.status();
  for (const CourtProfile& profile : *profiles) {
    if (profile.name == name) return profile;
  }
  return Status::invalid_argument("Unknown court profile '" + std::string(name) +
                                  "'; known profiles: " + names_of(*profiles));
}

// Lists only what a profile demands or limits, in a fixed order. A cap of 35000000 with
// searchable_text true and pdfa "2b" gives "35 MB a file; searchable text; PDF/A-2b".
std::string court_rules_summary(const CourtProfile& profile) {
  std::vector<std::string> parts;
  if (profile.size_cap_bytes) parts.push_back(megabytes(*profile.size_cap_bytes) + " a file");
  if (profile.volume_page_cap) parts.push_back(std::to_string(*profile.volume_page_cap) + " pages a volume");
  if (profile.volume_covers) parts.push_back("volume covers");
  if (profile.pages_numbered_across_volumes) parts.push_back("pages numbered across volumes");
  if (profile.searchable_text) parts.push_back("searchable text");
  if (profile.pdfa) parts.push_back(*profile.pdfa == "any" ? "PDF/A" : "PDF/A-" + *profile.pdfa);
  if (profile.bookmark_per_exhibit) parts.push_back("a bookmark per exhibit");
  if (profile.page_counter_matches_printed_numbers) parts.push_back("page counter matches printed numbers");
  if (profile.opens_with_bookmarks) parts.push_back("opens with bookmarks");
  // The one flag tested for false, since here false is the restriction. A profile with no caps, no
  // PDF/A, the other flags false and this one true therefore leaves the list empty.
  if (!profile.outside_links_allowed) parts.push_back("no links outside the file");
  if (parts.empty()) return "no court-specific rules";
  std::string summary;
  for (const std::string& part : parts) summary += (summary.empty() ? "" : "; ") + part;
  return summary;
}

}  // namespace parvello::filing

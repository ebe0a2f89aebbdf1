#include "core/citation_engine.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>

#include "core/exhibit_names.h"
#include "core/folder_listing.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

// Group 1 of each pattern is the exhibit identifier. The Excel variant wraps
// every pattern in word-boundary anchors.
constexpr std::array<const char*, 10> kExhibitPatterns = {
    R"(Ex\.\s*(\d+[A-Z]?))", R"(Ex\.\s*([A-Z]))", R"(Exhibit\s*(\d+[A-Z]?))", R"(Exhibit\s*([A-Z]))",
    R"(Ex\.(\d+[A-Z]?))",    R"(Ex\.([A-Z]))",    R"(Ex\s+(\d+[A-Z]?))",      R"(Ex\s+([A-Z]))",
    R"(Ex_(\d+[A-Z]?))",     R"(Ex_([A-Z]))",
};

constexpr std::array<const char*, 8> kExcelSkipWords = {
    "exhibit", "exhibits", "ex", "number", "ref", "reference", "document", "file"};
constexpr std::size_t kExcelLengthLimit = 125;

std::vector<Regex> compile_patterns(LinkerKind kind) {
  std::vector<Regex> patterns;
  for (const std::string& text : exhibit_pattern_texts(kind)) patterns.emplace_back(text);
  return patterns;
}

// Reads a run of decimal digits; nothing when it does not fit.
std::optional<long long> parse_digits(const std::string& digits) {
  if (!is_ascii_digits(digits)) return std::nullopt;
  long long value = 0;
  for (char c : digits) {
    int d = c - '0';
    if (value > (LLONG_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

// Page probes: {page} stands for the example's page number, taken literally.
constexpr std::array<const char*, 8> kPageProbes = {
    R"(\bat\s+p\.?\s*{page}\b)", R"(\bat\s+pp\.?\s*{page}\b)", R"(\bat\s+{page}\b)",
    R"(\bp\.?\s*{page}\b)",      R"(\bpp\.?\s*{page}\b)",      R"(\bpage\s+{page}\b)",
    R"(\bpages?\s+{page}\b)",    R"(\b{page}\b)",
};

// The page capture for each probe type; types 0 and 1 share one.
constexpr std::array<const char*, 8> kPageCaptures = {
    R"(at\s+pp?\.?\s*(\d+))", R"(at\s+pp?\.?\s*(\d+))", R"(at\s+(\d+))",    R"(p\.?\s*(\d+))",
    R"(pp\.?\s*(\d+))",       R"(page\s+(\d+))",        R"(pages?\s+(\d+))", R"((\d+))",
};

constexpr const char* kPageCitationLead = R"((?:Ex\.|Exhibit)\s*)";
constexpr const char* kExhibitCapture = R"((\d+[A-Za-z]*|[A-Za-z]+\d*|[A-Za-z]+))";
constexpr const char* kPageCitationStretch = R"((?:(?!(?:Ex\.|Exhibit)\s*\w)[^.]*?))";

}  // namespace

std::vector<std::string> exhibit_pattern_texts(LinkerKind kind) {
  std::vector<std::string> texts;
  for (const char* p : kExhibitPatterns) {
    texts.push_back(kind == LinkerKind::excel ? std::string(R"(\b)") + p + R"(\b)" : std::string(p));
  }
  return texts;
}

std::string strip_float_zero(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == ".0") {
    std::string without = replace_all(text, ".0", "");
    if (is_ascii_digits(replace_all(without, "-", ""))) return without;
  }
  return std::string(text);
}

std::string clean_excel_reference(std::string_view reference_text) {
  std::string text = strip_float_zero(trim(reference_text));
  if (is_ascii_digits(replace_all(replace_all(text, "-", ""), ".", ""))) {
    // Read it as a decimal number; only a finite whole value is rewritten.
    std::size_t used = 0;
    double value = 0;
    bool reads = false;
    try {
      value = std::stod(text, &used);
      reads = used == text.size();
    } catch (const std::exception&) {
      reads = false;
    }
    if (reads && std::isfinite(value) && value == std::floor(value)) {
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
      text = buffer;
    }
  }
  return text;
}

CitationEngine::CitationEngine(LinkerKind kind) : kind_(kind), exhibit_patterns_(compile_patterns(kind)) {}

Status CitationEngine::configure(const LinkSettings& settings) {
  set_link_mode(settings.mode, settings.bates_prefix);
  if (settings.exhibit_folder) set_target_folder(settings.exhibit_folder);
  if (settings.page_automation) {
    set_page_automation(true, settings.exemplary_citation, settings.exemplary_page_number);
  } else {
    set_page_automation(false);
  }
  if (in_bates_mode() && target_folder_) return build_bates_pdf_map();
  return Status();
}

void CitationEngine::set_link_mode(LinkMode mode, std::string_view prefix) {
  mode_ = mode;
  bates_prefix_ = trim(prefix);
}

void CitationEngine::set_target_folder(std::optional<std::string> folder) { target_folder_ = std::move(folder); }

std::optional<std::string> CitationEngine::extract_identifier(std::string_view text) const {
  for (const Regex& pattern : exhibit_patterns_) {
    if (auto m = pattern.search(text)) return m->group(1);
  }
  return std::nullopt;
}

Result<MatchResult> CitationEngine::match_citation(std::string_view reference_text) const {
  if (!target_folder_ || target_folder_->empty()) return MatchResult{};
  if (!in_bates_mode()) return match_exhibit(reference_text);
  if (!bates_map_status_.ok()) return bates_map_status_;
  return find_matching_bates_files(reference_text);
}

MatchResult CitationEngine::find_matching_files(std::string_view reference_text) const {
  Result<MatchResult> matched = match_citation(reference_text);
  // The reason has been traced where the folder was read.
  return matched.ok() ? std::move(matched).value() : MatchResult{};
}

MatchResult CitationEngine::find_matching_exhibit_files(std::string_view reference_text) const {
  Result<MatchResult> matched = match_exhibit(reference_text);
  return matched.ok() ? std::move(matched).value() : MatchResult{};
}

MatchResult CitationEngine::match_identifier(const std::vector<std::string>& listing,
                                             const std::string& identifier) const {
  MatchResult result;
  for (const char* form : kExhibitNameForms) {
    std::string prefix = form + identifier;
    // The listing is in ascending byte order, so the names that begin with
    // the prefix stand together, from the first name not below the prefix.
    auto first = std::lower_bound(listing.begin(), listing.end(), prefix);
    for (auto it = first; it != listing.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
      const std::string& name = *it;
      bool exact = name.size() == prefix.size();
      if (exact || is_exhibit_name_separator(name[prefix.size()])) {
        trace(std::string("    ") + (exact ? "Exact" : "Partial") + " match: " + name);
        result.emplace_back(join_path(*target_folder_, name));
      }
    }
    if (!result.empty()) break;
  }
  return result;
}

MatchResult CitationEngine::match_with_patterns(const std::vector<std::string>& listing,
                                                std::string_view text) const {
  for (const Regex& pattern : exhibit_patterns_) {
    auto m = pattern.search(text);
    if (!m) continue;
    trace("  Pattern " + pattern.pattern() + " found identifier '" + m->group(1) + "'");
    MatchResult result = match_identifier(listing, m->group(1));
    if (!result.empty()) return result;
  }
  return {};
}

Result<MatchResult> CitationEngine::match_exhibit(std::string_view reference_text) const {
  if (!target_folder_ || target_folder_->empty()) return MatchResult{};
  FolderListing shared_listing;
  try {
    shared_listing = list_folder_shared(*target_folder_);
  } catch (const std::exception& e) {
    trace(std::string("Error reading folder: ") + e.what());
    return Status::io_error(std::string("Could not read the exhibit folder: ") + e.what());
  }
  const std::vector<std::string>& listing = *shared_listing;

  MatchResult result;
  if (kind_ == LinkerKind::word) {
    result = match_with_patterns(listing, reference_text);
  } else {
    std::string cleaned = clean_excel_reference(reference_text);
    std::string lowered = to_lower_ascii(cleaned);
    if (std::find(kExcelSkipWords.begin(), kExcelSkipWords.end(), lowered) != kExcelSkipWords.end()) {
      return MatchResult{};
    }
    if (utf8_length(cleaned) > kExcelLengthLimit) return MatchResult{};
    result = match_with_patterns(listing, reference_text);
    if (result.empty() && !cleaned.empty()) {
      std::optional<std::string> identifier;
      bool alnum = cleaned.size() <= 5 && std::all_of(cleaned.begin(), cleaned.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                   });
      if (is_ascii_digits(cleaned)) {
        identifier = cleaned;
      } else if (alnum) {
        identifier = to_upper_ascii(cleaned);
      }
      if (identifier) {
        trace("  Bare reference, identifier '" + *identifier + "'");
        result = match_identifier(listing, *identifier);
      }
    }
  }
  if (result.empty()) trace("  ✗ No matching file for '" + std::string(reference_text) + "'");
  return result;
}

Status CitationEngine::build_bates_pdf_map() {
  bates_pdf_map_.clear();
  bates_map_status_ = Status();
  if (!target_folder_ || target_folder_->empty() || bates_prefix_.empty()) return Status();
  std::vector<BatesMapEntry> found;
  try {
    Regex file_rule("^" + Regex::escape(bates_prefix_) + R"((\d+)\.pdf$)");
    for (const std::string& name : list_folder(*target_folder_)) {
      auto m = file_rule.search(name);
      if (!m) continue;
      auto number = parse_digits(m->group(1));
      if (!number) {
        trace("  Bates number too long, skipped: " + name);
        continue;
      }
      found.push_back({name, join_path(*target_folder_, name), *number});
    }
  } catch (const std::exception& e) {
    trace(std::string("Error building Bates map: ") + e.what());
    bates_map_status_ = Status::io_error(std::string("Could not read the Bates folder: ") + e.what());
    return bates_map_status_;
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const BatesMapEntry& a, const BatesMapEntry& b) { return a.start_page < b.start_page; });
  for (BatesMapEntry& entry : found) bates_pdf_map_[entry.start_page] = entry;
  trace("Found " + std::to_string(found.size()) + " Bates PDF files");
  if (kind_ == LinkerKind::word) {
    for (const auto& [start, entry] : bates_pdf_map_) {
      trace("  " + entry.filename + " starts at Bates " + std::to_string(start));
    }
  }
  return Status();
}

std::optional<std::pair<std::string, long long>> CitationEngine::find_bates_pdf_and_page(
    long long bates_number) const {
  if (bates_pdf_map_.empty()) return std::nullopt;
  auto it = bates_pdf_map_.upper_bound(bates_number);
  if (it == bates_pdf_map_.begin()) {
    if (kind_ == LinkerKind::word) trace("  No Bates PDF holds number " + std::to_string(bates_number));
    return std::nullopt;
  }
  --it;
  return std::make_pair(it->second.path, bates_number - it->first + 1);
}

std::vector<Regex> CitationEngine::get_bates_patterns() const {
  if (bates_prefix_.empty()) return {};
  // Compiled once per prefix, not once per paragraph or citation; the prefix
  // is compared every time because it may be changed between calls.
  if (!bates_pattern_ || bates_pattern_prefix_ != bates_prefix_) {
    bates_pattern_ = Regex(Regex::escape(bates_prefix_) + R"((\d+))");
    bates_pattern_prefix_ = bates_prefix_;
  }
  return {*bates_pattern_};
}

std::optional<long long> CitationEngine::bates_number_of(std::string_view citation) const {
  std::vector<Regex> patterns = get_bates_patterns();
  if (patterns.empty()) return std::nullopt;
  auto m = patterns.front().search(citation);
  return m ? parse_digits(m->group(1)) : std::nullopt;
}

MatchResult CitationEngine::find_matching_bates_files(std::string_view reference_text) const {
  std::vector<Regex> patterns;
  try {
    patterns = get_bates_patterns();
  } catch (const std::exception& e) {
    // No pattern can be made of a prefix that is not valid UTF-8.
    trace(std::string("  Bates prefix unusable: ") + e.what());
    return {};
  }
  if (patterns.empty()) return {};
  auto m = patterns.front().search(reference_text);
  if (!m) return {};
  auto number = parse_digits(m->group(1));
  auto found = number ? find_bates_pdf_and_page(*number) : std::nullopt;
  if (!found) {
    if (kind_ == LinkerKind::word) trace("  ✗ No Bates PDF for " + m->text());
    return {};
  }
  if (kind_ == LinkerKind::word) {
    trace("  ✓ " + m->text() + " -> " + found->first + " page " + std::to_string(found->second));
  }
  return {BatesMatch{"bates", found->first, found->second, *number}};
}

void CitationEngine::set_page_automation(bool enabled, std::string_view citation,
                                         std::optional<long long> page) {
  page_automation_enabled_ = enabled;
  exemplary_citation_ = trim(citation);
  exemplary_page_number_ = page;
  if (enabled && !exemplary_citation_.empty() && page && *page != 0) {
    build_page_pattern();
    if (kind_ == LinkerKind::word) {
      trace("Page automation: example '" + exemplary_citation_ + "', page " + std::to_string(*page));
      trace("  Page pattern in force: " + page_pattern_regex_.value_or("(none)"));
    }
    return;
  }
  page_pattern_regex_.reset();
  page_pattern_.reset();
  exhibit_group_index_.reset();
  page_group_index_.reset();
  if (kind_ == LinkerKind::word) trace("Page automation is off");
}

bool CitationEngine::build_page_pattern() {
  try {
    if (!exemplary_page_number_) return false;
    std::string page_text = std::to_string(*exemplary_page_number_);
    auto identifier = extract_identifier(exemplary_citation_);
    if (!identifier) {
      trace("  No exhibit identifier in the example '" + exemplary_citation_ + "'");
      return false;
    }
    std::optional<std::size_t> type;
    for (std::size_t i = 0; i < kPageProbes.size() && !type; ++i) {
      Regex probe(replace_all(kPageProbes[i], "{page}", Regex::escape(page_text)));
      if (probe.search(exemplary_citation_)) type = i;
    }
    if (!type) {
      trace("  Page number " + page_text + " not found in the example");
      return false;
    }
    std::string pattern = std::string(kPageCitationLead) + kExhibitCapture + kPageCitationStretch +
                          kPageCaptures[*type];
    Regex compiled(pattern);
    auto m = compiled.search(exemplary_citation_);
    if (!m || !equals_ignore_case(m->group(1), *identifier) || m->group(2) != page_text) {
      trace("  Page pattern check failed: expected (" + *identifier + ", " + page_text + "), found (" +
            (m ? m->group(1) + ", " + m->group(2) : std::string("no match")) + ")");
      return false;
    }
    page_pattern_regex_ = pattern;
    page_pattern_ = std::move(compiled);
    exhibit_group_index_ = 1;
    page_group_index_ = 2;
    trace("  ✓ Learned page pattern of type " + std::to_string(*type));
    return true;
  } catch (const std::exception& e) {
    trace(std::string("  Error building page pattern: ") + e.what());
    return false;
  }
}

std::vector<PageCitation> CitationEngine::find_page_number_in_text(std::string_view text) const {
  std::vector<PageCitation> result;
  if (!page_automation_enabled_ || !page_pattern_ || !exhibit_group_index_ || !page_group_index_) {
    return result;
  }
  try {
    for (RegexMatch& m : page_pattern_->find_all(text)) {
      auto page = parse_digits(m.group(static_cast<std::size_t>(*page_group_index_)));
      if (!page) continue;  // a digit run too long to be a page
      std::string identifier = m.group(static_cast<std::size_t>(*exhibit_group_index_));
      result.push_back({std::move(identifier), *page, std::move(m)});
    }
  } catch (const std::exception& e) {
    trace(std::string("  Error finding page citations: ") + e.what());
    return {};
  }
  return result;
}

std::optional<long long> CitationEngine::cited_page(std::string_view citation, std::string_view context) const {
  if (!page_automation_enabled_) return std::nullopt;
  std::vector<PageCitation> pages = find_page_number_in_text(context);
  if (pages.empty()) return std::nullopt;
  std::optional<std::string> identifier = extract_identifier(citation);
  if (!identifier) return std::nullopt;
  for (const PageCitation& entry : pages) {
    if (!equals_ignore_case(entry.identifier, *identifier)) continue;
    if (entry.page == 0) return std::nullopt;
    return entry.page;
  }
  return std::nullopt;
}

}  // namespace parvello

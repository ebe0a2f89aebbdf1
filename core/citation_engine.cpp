/*
 * Matches the text of a citation to files on disk, for Word documents and Excel cells, in either
 * exhibit or Bates mode. The setters, or configure in the right order, store mode, prefix, folder
 * and page example. Exhibit lookups then read the folder listing and try names built from the
 * identifier, while Bates lookups use a map that has to be built beforehand. Page automation
 * learns a pattern from one example and later reads page numbers with it. The page counts are
 * shared by the Bates lookups and the page checks, and are cleared when the map is rebuilt or page
 * automation is set.
 */
#include "core/citation_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>

#include "core/exhibit_names.h"
#include "core/folder_listing.h"
#include "core/page_pattern.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {


// Compared with the whole cleaned cell in lower case. Without this list a cell holding just "ref"
// would pass the test for short bare references and be looked up as exhibit "REF".
constexpr std::array<const char*, 8> kExcelSkipWords = {
    "exhibit", "exhibits", "ex", "number", "ref", "reference", "document", "file"};
// Counted in characters, not bytes: a cell of 125 is still looked up, one of 126 is not.
constexpr std::size_t kExcelLengthLimit = 125;

std::vector<Regex> compile_patterns(LinkerKind kind) {
  std::vector<Regex> patterns;
  for (const std::string& text : exhibit_pattern_texts(kind)) patterns.emplace_back(text);
  return patterns;
}

}  // namespace

// The kind is ignored: Word and Excel runs share the same pattern texts.
std::vector<std::string> exhibit_pattern_texts(LinkerKind /*kind*/) { return exhibit_citation_pattern_texts(); }

std::string strip_float_zero(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == ".0") {
    std::string without = replace_all(text, ".0", "");
    // Only numbers, with or without hyphens, lose the ending: "12.0" becomes "12" and "1-2.0"
    // becomes "1-2", while "A.0" is returned unchanged.
    if (is_ascii_digits(replace_all(without, "-", ""))) return without;
  }
  return std::string(text);
}

std::string clean_excel_reference(std::string_view reference_text) {
  std::string text = strip_float_zero(trim(reference_text));
  // Hyphens and points are set aside just for this test, so "1-2" and "12.5" get in as well as
  // "12". The checks below sort them out.
  if (is_ascii_digits(replace_all(replace_all(text, "-", ""), ".", ""))) {
    // Read it as a decimal number; only a finite whole value is rewritten.
    std::size_t used = 0;
    double value = 0;
    bool reads = false;
    try {
      value = std::stod(text, &used);
      // stod stops at the first character it cannot use. For "1-2" it reads 1 and uses one of
      // three characters, so the text is left as it is.
      reads = used == text.size();
    } catch (const std::exception&) {
      reads = false;
    }
    if (reads && std::isfinite(value) && value == std::floor(value)) {
      // The largest finite double has 309 digits before the point, so 400 bytes hold any value
      // with its sign and terminator.
      char buffer[400];
      // "007" becomes "7" and "12.50" never gets here, not being whole. Testing for 0 turns a
      // negative zero into a plain one, so "-0" gives "0" and not "-0".
      std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
      text = buffer;
    }
  }
  return text;
}

CitationEngine::CitationEngine(LinkerKind kind) : kind_(kind), exhibit_patterns_(compile_patterns(kind)) {}

// The order matters: the Bates map needs the prefix and the folder, so it is built last. When the
// page example cannot be learned, the function returns before the map is built. Settings without a
// folder leave the earlier folder in place.
Status CitationEngine::configure(const LinkSettings& settings) {
  set_link_mode(settings.mode, settings.bates_prefix);
  if (settings.exhibit_folder) set_target_folder(settings.exhibit_folder);
  Status pages = settings.page_automation
                     ? set_page_automation(true, settings.exemplary_citation, settings.exemplary_page_number)
                     : set_page_automation(false);
  if (!pages.ok()) return pages;
  if (in_bates_mode() && target_folder_) return build_bates_pdf_map();
  return Status();
}

// Changes the mode and the prefix only. The Bates map still belongs to the old prefix until
// build_bates_pdf_map runs again; the same holds for a change of folder.
void CitationEngine::set_link_mode(LinkMode mode, std::string_view prefix) {
  mode_ = mode;
  bates_prefix_ = trim(prefix);
}

void CitationEngine::set_target_folder(std::optional<std::string> folder) { target_folder_ = std::move(folder); }

// The patterns are tried in their own order, so the first pattern that matches wins even if a
// later one would match earlier in the text.
std::optional<std::string> CitationEngine::extract_identifier(std::string_view text) const {
  for (const Regex& pattern : exhibit_patterns_) {
    if (auto m = pattern.search(text)) return m->group(1);
  }
  return std::nullopt;
}

// An empty result means that nothing matched or no folder is set; an error status means that the
// folder could not be read.
Result<MatchResult> CitationEngine::match_citation(std::string_view reference_text) const {
  if (!target_folder_ || target_folder_->empty()) return MatchResult{};
  if (!in_bates_mode()) {
    Result<ExhibitLookup> lookup = look_up_exhibit(reference_text);
    if (!lookup.ok()) return lookup.status();
    return std::move(lookup->files);
  }
  // The failure of the last map build is kept and returned for each citation, so an unreadable
  // folder is not mistaken for one without matches.
  if (!bates_map_status_.ok()) return bates_map_status_;
  return find_matching_bates_files(reference_text);
}

MatchResult CitationEngine::find_matching_files(std::string_view reference_text) const {
  Result<MatchResult> matched = match_citation(reference_text);
  // The reason has been traced where the folder was read.
  return matched.ok() ? std::move(matched).value() : MatchResult{};
}

// Goes straight to the exhibit lookup, whatever the link mode is.
MatchResult CitationEngine::find_matching_exhibit_files(std::string_view reference_text) const {
  Result<ExhibitLookup> lookup = look_up_exhibit(reference_text);
  return lookup.ok() ? std::move(lookup->files) : MatchResult{};
}

// Tries each name form in turn and stops at the first that finds a file. Folders are only a
// fallback: a file found by a later form still beats a folder found by an earlier one. The caller
// must have set the target folder and must pass a sorted listing, or the binary search misses
// names.
MatchResult CitationEngine::match_identifier(const std::vector<std::string>& listing,
                                             const std::string& identifier) const {
  MatchResult folders;  // of the first prefix that names one
  for (const char* form : kExhibitNameForms) {
    std::string prefix = form + identifier;
    MatchResult files;
    MatchResult folders_here;
    // The listing is in ascending byte order, so the names that begin with
    // the prefix stand together, from the first name not below the prefix.
    auto first = std::lower_bound(listing.begin(), listing.end(), prefix);
    for (auto it = first; it != listing.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
      const std::string& name = *it;
      bool exact = name.size() == prefix.size();
      // An exact name has no character after the prefix to test. For a longer name that character
      // must be a separator, otherwise the name may belong to a longer identifier that merely
      // starts the same way.
      if (!exact && !is_exhibit_name_separator(name[prefix.size()])) continue;
      std::string path = join_path(*target_folder_, name);
      bool folder = is_folder(path);
      trace(std::string("    ") + (exact ? "Exact" : "Partial") + " match: " + name + (folder ? "/" : ""));
      (folder ? folders_here : files).emplace_back(std::move(path));
    }
    if (!files.empty()) return files;
    if (folders.empty()) folders = std::move(folders_here);
  }
  return folders;
}

// Returns the files of the first citation in the text that has any. If none has, the first
// citation comes back with no files, so the caller still knows what was cited; a text without
// citations gives an empty result.
ExhibitLookup CitationEngine::match_citations(const std::vector<std::string>& listing,
                                              std::string_view text) const {
  std::vector<CitedExhibit> cited = find_exhibit_citations(text);
  for (CitedExhibit& citation : cited) {
    trace("  Citation '" + std::string(text.substr(citation.start, citation.end - citation.start)) +
          "' names exhibit '" + citation.identifier + "'");
    MatchResult files = match_identifier(listing, citation.identifier);
    if (!files.empty()) return {std::move(files), std::move(citation)};
  }
  if (cited.empty()) return {};
  return {{}, std::move(cited.front())};
}

Result<MatchResult> CitationEngine::find_files_for_identifier(const std::string& identifier) const {
  if (!target_folder_ || target_folder_->empty()) return MatchResult{};
  try {
    // The listing is a temporary that lives until the end of this statement, long enough for the
    // match, which returns its own paths.
    return match_identifier(*list_folder_shared(*target_folder_), identifier);
  } catch (const std::exception& e) {
    trace(std::string("Error reading folder: ") + e.what());
    return Status::io_error(std::string("Could not read the exhibit folder: ") + e.what());
  }
}

Result<ExhibitLookup> CitationEngine::look_up_exhibit(std::string_view reference_text) const {
  if (!target_folder_ || target_folder_->empty()) return ExhibitLookup{};
  // Declared outside the try block because the reference taken from it below is used until the
  // function ends.
  FolderListing shared_listing;
  try {
    shared_listing = list_folder_shared(*target_folder_);
  } catch (const std::exception& e) {
    trace(std::string("Error reading folder: ") + e.what());
    return Status::io_error(std::string("Could not read the exhibit folder: ") + e.what());
  }
  const std::vector<std::string>& listing = *shared_listing;

  ExhibitLookup result;
  if (kind_ == LinkerKind::word) {
    result = match_citations(listing, reference_text);
  } else {
    std::string cleaned = clean_excel_reference(reference_text);
    std::string lowered = to_lower_ascii(cleaned);
    if (std::find(kExcelSkipWords.begin(), kExcelSkipWords.end(), lowered) != kExcelSkipWords.end()) {
      return ExhibitLookup{};
    }
    if (utf8_length(cleaned) > kExcelLengthLimit) return ExhibitLookup{};
    // Searches the text as it stands in the cell; the cleaned form serves only the bare reference
    // below.
    result = match_citations(listing, reference_text);
    // A bare reference is tried only when no citation in the cell led to a file. A cell "12.0" was
    // cleaned to "12" and is looked up as such, and "a1" becomes "A1". Digits may be of any length
    // up to the cell limit, but "Smith1", with six characters and letters among them, is not
    // taken.
    if (result.files.empty() && !cleaned.empty()) {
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
        result.files = match_identifier(listing, *identifier);
        // The files came from the bare value, so a citation that found nothing must not be
        // reported as their source. If the bare value finds nothing either, that citation is kept.
        if (!result.files.empty()) result.citation.reset();
      }
    }
  }
  if (result.files.empty()) trace("  ✗ No matching file for '" + std::string(reference_text) + "'");
  return result;
}

// The old map, status and page counts go first, so a failed rebuild leaves nothing of an earlier
// folder in force. Without a folder or prefix the map stays empty and that counts as success.
Status CitationEngine::build_bates_pdf_map() {
  bates_pdf_map_.clear();
  bates_map_status_ = Status();
  page_counts_.clear();
  if (!target_folder_ || target_folder_->empty() || bates_prefix_.empty()) return Status();
  std::vector<BatesMapEntry> found;
  try {
    found = find_bates_pdfs(list_folder(*target_folder_), *target_folder_, bates_prefix_);
  } catch (const std::exception& e) {
    trace(std::string("Error building Bates map: ") + e.what());
    // Stored as well as returned, because match_citation reports it later.
    bates_map_status_ = Status::io_error(std::string("Could not read the Bates folder: ") + e.what());
    return bates_map_status_;
  }
  // Of several files with one first number the last in listing order stays.
  for (BatesMapEntry& entry : found) bates_pdf_map_[entry.start_page] = entry;
  trace("Found " + std::to_string(found.size()) + " Bates PDF files");
  if (kind_ == LinkerKind::word) {
    for (const auto& [start, entry] : bates_pdf_map_) {
      trace("  " + entry.filename + " starts at Bates " + std::to_string(start));
    }
  }
  return Status();
}

BatesLookup CitationEngine::locate_bates_number(long long bates_number) const {
  // The qualifier is needed: inside the class the bare name finds this one-argument member and
  // hides the free function.
  return parvello::locate_bates_number(bates_pdf_map_, bates_number, page_counts_);
}

std::optional<BatesMatch> CitationEngine::resolve_bates_number(std::optional<long long> bates_number,
                                                               CitationRecord& record) const {
  // The record starts as not in the production and becomes linked only once a file is found, so
  // both early returns leave it complete with a reason. The trace reads record.text, which the
  // caller fills in beforehand.
  record.outcome = CitationOutcome::not_in_production;
  record.bates_number = bates_number;
  if (!bates_number) {
    record.reason = "the Bates number is too long";
    return std::nullopt;
  }
  BatesLookup lookup = locate_bates_number(*bates_number);
  if (!lookup.match) {
    record.reason = lookup.reason;
    if (kind_ == LinkerKind::word) trace("  ✗ No Bates PDF for " + record.text + ": " + lookup.reason);
    return std::nullopt;
  }
  record.outcome = CitationOutcome::linked;
  return lookup.match;
}

std::optional<std::pair<std::string, long long>> CitationEngine::find_bates_pdf_and_page(
    long long bates_number) const {
  BatesLookup lookup = locate_bates_number(bates_number);
  if (!lookup.match) {
    if (kind_ == LinkerKind::word) trace("  No Bates PDF holds number " + std::to_string(bates_number));
    return std::nullopt;
  }
  return std::make_pair(lookup.match->path, lookup.match->page);
}

// Returns no pattern or exactly one, which is why the callers look only at the front.
std::vector<Regex> CitationEngine::get_bates_patterns() const {
  if (bates_prefix_.empty()) return {};
  // Compiled once per prefix, not once per paragraph or citation; the prefix
  // is compared every time because it may be changed between calls.
  if (!bates_pattern_ || bates_pattern_prefix_ != bates_prefix_) {
    bates_pattern_ = bates_citation_pattern(bates_prefix_);
    bates_pattern_prefix_ = bates_prefix_;
  }
  if (!bates_pattern_) return {};  // a prefix that is not valid UTF-8
  return {*bates_pattern_};
}

// Reads the first citation in the text. None comes back when there is no usable prefix, no
// citation, or a digit run too long to be a number.
std::optional<long long> CitationEngine::bates_number_of(std::string_view citation) const {
  std::vector<Regex> patterns = get_bates_patterns();
  if (patterns.empty()) return std::nullopt;
  auto m = patterns.front().search(citation);
  return m ? parse_ascii_digits(m->group(1)) : std::nullopt;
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
  // Only the first Bates citation of the text is matched; any further ones are ignored here.
  auto m = patterns.front().search(reference_text);
  if (!m) return {};
  auto number = parse_ascii_digits(m->group(1));
  if (!number) {
    if (kind_ == LinkerKind::word) trace("  ✗ Bates number too long: " + m->text());
    return {};
  }
  BatesLookup lookup = locate_bates_number(*number);
  if (!lookup.match) {
    if (kind_ == LinkerKind::word) trace("  ✗ No Bates PDF for " + m->text() + ": " + lookup.reason);
    return {};
  }
  if (kind_ == LinkerKind::word) {
    trace("  ✓ " + m->text() + " -> " + lookup.match->path + " page " + std::to_string(lookup.match->page));
  }
  return {*lookup.match};
}

void CitationEngine::set_page_counter(PageCounter counter) { page_counts_.set_counter(std::move(counter)); }

PageCheck CitationEngine::check_page(const std::string& path, long long page) const {
  return page_counts_.check_page(path, page);
}

std::optional<long long> CitationEngine::page_count(const std::string& path) const {
  return page_counts_.pages_of(path);
}

const std::vector<std::string>& CitationEngine::page_warnings() const { return page_counts_.warnings(); }

// The example is stored before learning starts, because the learning step reads it from the
// members. If learning fails, automation stays switched on without a pattern, and the page
// searches then find nothing.
Status CitationEngine::set_page_automation(bool enabled, std::string_view citation,
                                           std::optional<long long> page) {
  page_automation_enabled_ = enabled;
  exemplary_citation_ = trim(citation);
  exemplary_page_number_ = page;
  // A new run: its files are counted afresh, and no pattern of an earlier
  // example stays in force.
  page_counts_.clear();
  page_pattern_regex_.reset();
  page_pattern_.reset();
  exhibit_group_index_.reset();
  page_group_index_.reset();
  if (!enabled) {
    if (kind_ == LinkerKind::word) trace("Page automation is off");
    return Status();
  }
  Status learned = learn_page_pattern_from_example();
  if (kind_ == LinkerKind::word) {
    trace("Page automation: example '" + exemplary_citation_ + "', page " +
          (page ? std::to_string(*page) : std::string("(none)")));
    trace("  Page pattern in force: " + page_pattern_regex_.value_or("(none)"));
  }
  return learned;
}

// For callers that need only success or failure; the message goes to the trace when the example
// itself is refused.
bool CitationEngine::build_page_pattern() { return learn_page_pattern_from_example().ok(); }

Status CitationEngine::learn_page_pattern_from_example() {
  // Cleared here too, since build_page_pattern comes in without passing through
  // set_page_automation, and a failure must not leave the previous pattern in force.
  page_pattern_regex_.reset();
  page_pattern_.reset();
  exhibit_group_index_.reset();
  page_group_index_.reset();
  if (!exemplary_page_number_) {
    return Status::invalid_argument("Could not learn the page-citation style: no page number was given");
  }
  Result<PagePattern> learned = learn_page_pattern(exemplary_citation_, *exemplary_page_number_);
  if (!learned.ok()) {
    trace("  " + learned.status().message());
    return learned.status();
  }
  page_pattern_regex_ = learned->text;
  page_pattern_ = learned->regex;
  // The learned pattern captures the exhibit identifier in group 1 and the page number in group 2.
  exhibit_group_index_ = 1;
  page_group_index_ = 2;
  trace("  ✓ Learned page pattern of type " + std::to_string(learned->type));
  return Status();
}

std::vector<PageCitation> CitationEngine::find_page_number_in_text(std::string_view text) const {
  std::vector<PageCitation> result;
  if (!page_automation_enabled_ || !page_pattern_ || !exhibit_group_index_ || !page_group_index_) {
    return result;
  }
  try {
    for (RegexMatch& m : page_pattern_->find_all(text)) {
      auto page = parse_ascii_digits(m.group(static_cast<std::size_t>(*page_group_index_)));
      if (!page) continue;  // a digit run too long to be a page
      std::string identifier = m.group(static_cast<std::size_t>(*exhibit_group_index_));
      // The match is moved in last, after the page and the identifier have been read from its
      // groups.
      result.push_back({std::move(identifier), *page, std::move(m)});
    }
  } catch (const std::exception& e) {
    trace(std::string("  Error finding page citations: ") + e.what());
    // Citations already collected are dropped as well, so the caller gets all of them or none.
    return {};
  }
  return result;
}

// Concerns the single citation that starts at citation_start and has this identifier, where
// find_page_number_in_text collects those of the whole text.
std::optional<long long> CitationEngine::find_page_of_citation(std::string_view text, std::size_t citation_start,
                                                               std::string_view identifier) const {
  if (!page_automation_enabled_ || !page_pattern_) return std::nullopt;
  return page_of_citation(*page_pattern_, text, citation_start, identifier);
}

}  // namespace parvello

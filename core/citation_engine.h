// The citation engine: recognition of exhibit, Bates and page citations, and
// the lookup of the files they name in the exhibit folder.
//
// Both linkers (WordAutoLinkerCOM and ExcelAutoLinker) derive from this class
// and so share one implementation, and one state: the mode and Bates prefix,
// the exhibit folder, the Bates map and the learned page pattern, set from a
// LinkSettings value. The two differ only where the LinkerKind says:
//   - the Word variant receives one citation cut out of running text and uses
//     the exhibit patterns without word-boundary anchors;
//   - the Excel variant receives a whole cell, anchors its patterns, cleans up
//     numbers (".0", leading zeros), skips heading words and accepts a bare
//     exhibit number or letter.
// The exhibit folder is listed afresh on every lookup, so a file added or
// renamed between two citations is seen at the second.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/link_settings.h"
#include "core/regex.h"
#include "core/status.h"

namespace parvello {

enum class LinkerKind { word, excel };

// One Bates PDF of the folder, kept in the map under its first page's number.
struct BatesMapEntry {
  std::string filename;
  std::string path;
  long long start_page = 0;
};

using BatesMap = std::map<long long, BatesMapEntry>;

// The result of Bates matching: the PDF holding the cited page, and the page.
struct BatesMatch {
  std::string type = "bates";
  std::string path;
  long long page = 0;
  long long bates_number = 0;
};

// One match: an exhibit file's full path, or a BatesMatch.
using MatchItem = std::variant<std::string, BatesMatch>;
using MatchResult = std::vector<MatchItem>;

// One occurrence of the page pattern: the identifier as written, the page,
// and the occurrence itself.
struct PageCitation {
  std::string identifier;
  long long page = 0;
  RegexMatch occurrence;
};

// The exhibit citation patterns of a linker, in the order they are tried.
std::vector<std::string> exhibit_pattern_texts(LinkerKind kind);

class CitationEngine {
 public:
  explicit CitationEngine(LinkerKind kind);

  // --- Settings ----------------------------------------------------------
  // Mode, prefix, folder and page example of `settings` at once; the Bates
  // map is rebuilt in Bates mode when a folder is set. An unset folder in
  // `settings` keeps the current one. The Bates map's status comes back.
  Status configure(const LinkSettings& settings);
  // The mode and the trimmed prefix; the Bates map is left as it is.
  void set_link_mode(LinkMode mode, std::string_view prefix);
  void set_target_folder(std::optional<std::string> folder);

  LinkMode link_mode() const { return mode_; }
  bool in_bates_mode() const { return mode_ == LinkMode::bates; }
  const std::string& bates_prefix() const { return bates_prefix_; }
  const std::optional<std::string>& target_folder() const { return target_folder_; }
  LinkerKind kind() const { return kind_; }
  const std::vector<Regex>& exhibit_patterns() const { return exhibit_patterns_; }

  // --- Exhibit and Bates matching ----------------------------------------
  // The files a citation names: in Bates mode the Bates PDF and page, else
  // the exhibit files. Empty when no exhibit folder is set or nothing
  // matches; a folder that cannot be read gives its reason instead.
  Result<MatchResult> match_citation(std::string_view reference_text) const;
  // match_citation, with a failure traced and turned into no match.
  MatchResult find_matching_files(std::string_view reference_text) const;
  MatchResult find_matching_exhibit_files(std::string_view reference_text) const;
  MatchResult find_matching_bates_files(std::string_view reference_text) const;

  // The identifier of a citation: group 1 of the first pattern that matches.
  std::optional<std::string> extract_identifier(std::string_view text) const;

  // Lists the folder for the prefix's PDFs. A folder that cannot be listed
  // leaves the map empty and gives the reason, which later Bates lookups
  // report too.
  Status build_bates_pdf_map();
  const BatesMap& bates_pdf_map() const { return bates_pdf_map_; }
  // (PDF path, page inside it), or nothing when no PDF holds the number.
  std::optional<std::pair<std::string, long long>> find_bates_pdf_and_page(long long bates_number) const;
  // The Bates citation pattern, or none without a prefix.
  std::vector<Regex> get_bates_patterns() const;
  // The number a Bates citation names, or nothing (no prefix, no number, or
  // too long a number).
  std::optional<long long> bates_number_of(std::string_view citation) const;

  // --- Page citations ----------------------------------------------------
  void set_page_automation(bool enabled, std::string_view exemplary_citation = "",
                           std::optional<long long> exemplary_page_number = std::nullopt);
  bool build_page_pattern();
  std::vector<PageCitation> find_page_number_in_text(std::string_view text) const;
  // The page that `context` cites for the exhibit `citation` names: the
  // first page citation of the context with the same identifier. Nothing
  // when page automation is off, none matches, or the page is 0.
  std::optional<long long> cited_page(std::string_view citation, std::string_view context) const;

  bool page_automation_enabled() const { return page_automation_enabled_; }
  const std::string& exemplary_citation() const { return exemplary_citation_; }
  std::optional<long long> exemplary_page_number() const { return exemplary_page_number_; }
  const std::optional<std::string>& page_pattern_regex() const { return page_pattern_regex_; }
  std::optional<int> exhibit_group_index() const { return exhibit_group_index_; }
  std::optional<int> page_group_index() const { return page_group_index_; }

 private:
  Result<MatchResult> match_exhibit(std::string_view reference_text) const;
  MatchResult match_identifier(const std::vector<std::string>& listing, const std::string& identifier) const;
  MatchResult match_with_patterns(const std::vector<std::string>& listing, std::string_view text) const;

  LinkerKind kind_;
  const std::vector<Regex> exhibit_patterns_;

  LinkMode mode_ = LinkMode::exhibit;
  std::string bates_prefix_;                  // trimmed; empty when none
  std::optional<std::string> target_folder_;  // the exhibit folder
  BatesMap bates_pdf_map_;
  Status bates_map_status_;  // why the last map could not be built

  bool page_automation_enabled_ = false;
  std::string exemplary_citation_;
  std::optional<long long> exemplary_page_number_;
  std::optional<std::string> page_pattern_regex_;
  std::optional<int> exhibit_group_index_;
  std::optional<int> page_group_index_;
  std::optional<Regex> page_pattern_;  // page_pattern_regex_, compiled

  mutable std::optional<Regex> bates_pattern_;  // get_bates_patterns' pattern, compiled
  mutable std::string bates_pattern_prefix_;    // the prefix it was compiled for
};

// "12.0" and "-3.0" without their ".0"; any other text unchanged. Excel
// hands whole numbers over in that form.
std::string strip_float_zero(std::string_view text);

// The Excel linker's clean-up of a cell reference before the checks: ".0"
// endings removed and whole numbers written plainly ("007" -> "7").
std::string clean_excel_reference(std::string_view reference_text);

}  // namespace parvello

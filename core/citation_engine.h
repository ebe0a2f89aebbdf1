// The citation engine: recognition of exhibit, Bates and page citations, and
// the lookup of the files they name in the exhibit folder.
//
// Both linkers (WordAutoLinkerCOM and ExcelAutoLinker) derive from this class
// and so share one implementation. They differ only where the LinkerKind says:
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

#include "core/regex.h"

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
  virtual ~CitationEngine() = default;

  // --- Recognition state -------------------------------------------------
  std::optional<std::string> target_folder;  // the exhibit folder
  std::string bates_prefix;                  // trimmed; empty when none
  BatesMap bates_pdf_map;

  bool page_automation_enabled = false;
  std::string exemplary_citation;
  std::optional<long long> exemplary_page_number;
  std::optional<std::string> page_pattern_regex;
  std::optional<int> exhibit_group_index;
  std::optional<int> page_group_index;

  const std::vector<Regex> exhibit_patterns;

  // --- Exhibit and Bates matching ----------------------------------------
  // Dispatches to the Bates matcher in Bates mode, else to the exhibit
  // matcher. Empty when no exhibit folder is set. Never throws.
  MatchResult find_matching_files(std::string_view reference_text) const;
  MatchResult find_matching_exhibit_files(std::string_view reference_text) const;
  MatchResult find_matching_bates_files(std::string_view reference_text) const;

  // The identifier of a citation: group 1 of the first pattern that matches.
  std::optional<std::string> extract_identifier(std::string_view text) const;

  void build_bates_pdf_map();
  // (PDF path, page inside it), or nothing when no PDF holds the number.
  std::optional<std::pair<std::string, long long>> find_bates_pdf_and_page(long long bates_number) const;
  // The Bates citation pattern, or none without a prefix.
  std::vector<Regex> get_bates_patterns() const;

  // --- Page citations ----------------------------------------------------
  void set_page_automation(bool enabled, std::string_view exemplary_citation = "",
                           std::optional<long long> exemplary_page_number = std::nullopt);
  bool build_page_pattern();
  std::vector<PageCitation> find_page_number_in_text(std::string_view text) const;

 protected:
  virtual bool in_bates_mode() const = 0;
  LinkerKind kind() const { return kind_; }

 private:
  MatchResult match_identifier(const std::vector<std::string>& listing, const std::string& identifier) const;
  MatchResult match_with_patterns(const std::vector<std::string>& listing, std::string_view text) const;

  LinkerKind kind_;
  std::optional<Regex> page_pattern_;  // page_pattern_regex, compiled
  mutable std::optional<Regex> bates_pattern_;  // get_bates_patterns' pattern, compiled
  mutable std::string bates_pattern_prefix_;    // the prefix it was compiled for
};

// The Excel linker's clean-up of a cell reference before the checks: ".0"
// endings removed and whole numbers written plainly ("007" -> "7").
std::string clean_excel_reference(std::string_view reference_text);

}  // namespace parvello

// The citation engine: recognition of exhibit, Bates and page citations, and
// the lookup of the files they name in the exhibit folder.
//
// Both linkers (WordAutoLinkerCOM and ExcelAutoLinker) derive from this class
// and so share one implementation. Both read citations alike (citation_scan.h:
// never beginning or ending inside a word, lists and ranges after a plural);
// they differ only where the LinkerKind says:
//   - the Word variant receives citations cut out of running text;
//   - the Excel variant receives a whole cell, cleans up numbers (".0",
//     leading zeros), skips heading words and accepts a bare exhibit number or
//     letter.
// The exhibit folder is listed afresh on every lookup, so a file added or
// renamed between two citations is seen at the second. A file is preferred to
// a sub-folder: a folder is the answer only when no file matches.
//
// Pages: a citation's page is the one written with it in the style learned
// from the user's example (page_pattern.h); an example that teaches nothing
// is refused. Page counts are read through the PageCounter a linker supplies
// (once per file per run), so that no link names a page past the end of its
// PDF and no Bates number outside the production is linked
// (bates_production.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/bates_production.h"
#include "core/citation_scan.h"
#include "core/page_counts.h"
#include "core/regex.h"
#include "core/status.h"

namespace parvello {

enum class LinkerKind { word, excel };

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

// What the exhibit matcher read in a reference: the files of the first cited
// exhibit that has any, and that citation; with no files, the first citation
// read. No citation for a reference without one, and for an Excel cell
// matched as a bare number or letter.
struct ExhibitLookup {
  MatchResult files;
  std::optional<CitedExhibit> citation;
};

// The exhibit citation patterns of a linker, in the order they are tried;
// the two linkers share one list.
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

  // find_matching_exhibit_files with the citation its files belong to.
  ExhibitLookup look_up_exhibit(std::string_view reference_text) const;
  // The entries named by one identifier: the files of the first file-name
  // prefix that has any; a sub-folder only when no prefix names a file.
  MatchResult find_files_for_identifier(const std::string& identifier) const;

  // The identifier of a citation: group 1 of the first pattern that matches.
  std::optional<std::string> extract_identifier(std::string_view text) const;

  void build_bates_pdf_map();
  // (PDF path, page inside it), or nothing when no PDF holds the number.
  std::optional<std::pair<std::string, long long>> find_bates_pdf_and_page(long long bates_number) const;
  // The PDF and page, or why the number is not in the production.
  BatesLookup locate_bates_number(long long bates_number) const;
  // The Bates citation pattern, or none without a prefix.
  std::vector<Regex> get_bates_patterns() const;

  // --- Page counts -------------------------------------------------------
  // The linkers supply QPDF's count; without a counter no page is checked.
  void set_page_counter(PageCounter counter);
  // Whether a cited page lies inside the file; never fails.
  PageCheck check_page(const std::string& path, long long page) const;
  // The files whose page count could not be read and the Bates files whose
  // name disagrees with their page count, since the run was configured.
  const std::vector<std::string>& page_warnings() const;

  // --- Page citations ----------------------------------------------------
  // Configures a run: with `enabled` the example must teach a page style, or
  // the Status says why not ("Could not learn the page-citation style: ...")
  // and no pattern is held. Also forgets the page counts of an earlier run.
  Status set_page_automation(bool enabled, std::string_view exemplary_citation = "",
                             std::optional<long long> exemplary_page_number = std::nullopt);
  bool build_page_pattern();
  std::vector<PageCitation> find_page_number_in_text(std::string_view text) const;
  // The page written with the citation that begins at byte `citation_start`
  // of `text`; none when page citations are off or it has none.
  std::optional<long long> find_page_of_citation(std::string_view text, std::size_t citation_start,
                                                 std::string_view identifier) const;

 protected:
  virtual bool in_bates_mode() const = 0;
  LinkerKind kind() const { return kind_; }

 private:
  MatchResult match_identifier(const std::vector<std::string>& listing, const std::string& identifier) const;
  ExhibitLookup match_citations(const std::vector<std::string>& listing, std::string_view text) const;
  Status learn_page_pattern_from_example();

  LinkerKind kind_;
  std::optional<Regex> page_pattern_;  // page_pattern_regex, compiled
  mutable std::optional<Regex> bates_pattern_;  // get_bates_patterns' pattern, compiled
  mutable std::string bates_pattern_prefix_;    // the prefix it was compiled for
  mutable PageCounts page_counts_;
};

// The Excel linker's clean-up of a cell reference before the checks: ".0"
// endings removed and whole numbers written plainly ("007" -> "7").
std::string clean_excel_reference(std::string_view reference_text);

}  // namespace parvello

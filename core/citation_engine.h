// The citation engine: recognition of exhibit, Bates and page citations, and
// the lookup of the files they name in the exhibit folder.
//
// Both linkers (WordAutoLinkerCOM and ExcelAutoLinker) derive from this class
// and so share one implementation, and one state: the mode and Bates prefix,
// the exhibit folder, the Bates map and the learned page pattern, set from a
// LinkSettings value. Both read citations alike (citation_scan.h: never
// beginning or ending inside a word, lists and ranges after a plural); they
// differ only where the LinkerKind says:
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

#include "core/link_settings.h"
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

  // --- Settings ----------------------------------------------------------
  // Mode, prefix, folder and page example of `settings` at once; the Bates
  // map is rebuilt in Bates mode when a folder is set. An unset folder in
  // `settings` keeps the current one. The status says why the page example
  // teaches no style, or why the Bates folder could not be read.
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

  // The exhibit files with the citation they belong to; a folder that
  // cannot be read gives its reason.
  Result<ExhibitLookup> look_up_exhibit(std::string_view reference_text) const;
  // The entries named by one identifier: the files of the first file-name
  // prefix that has any; a sub-folder only when no prefix names a file.
  Result<MatchResult> find_files_for_identifier(const std::string& identifier) const;

  // The identifier of a citation: group 1 of the first pattern that matches.
  std::optional<std::string> extract_identifier(std::string_view text) const;

  // Lists the folder for the prefix's PDFs. A folder that cannot be listed
  // leaves the map empty and gives the reason, which later Bates lookups
  // report too.
  Status build_bates_pdf_map();
  const BatesMap& bates_pdf_map() const { return bates_pdf_map_; }
  // (PDF path, page inside it), or nothing when no PDF holds the number.
  std::optional<std::pair<std::string, long long>> find_bates_pdf_and_page(long long bates_number) const;
  // The PDF and page, or why the number is not in the production.
  BatesLookup locate_bates_number(long long bates_number) const;
  // The PDF and page of a cited number (none when its digits did not fit),
  // with `record` saying what became of it: linked, or not in the
  // production with the reason.
  std::optional<BatesMatch> resolve_bates_number(std::optional<long long> bates_number, CitationRecord& record) const;
  // The Bates citation pattern, or none without a prefix.
  std::vector<Regex> get_bates_patterns() const;
  // The number a Bates citation names, or nothing (no prefix, no number, or
  // too long a number).
  std::optional<long long> bates_number_of(std::string_view citation) const;

  // --- Page counts -------------------------------------------------------
  // The linkers supply QPDF's count; without a counter no page is checked.
  void set_page_counter(PageCounter counter);
  // Whether a cited page lies inside the file; never fails.
  PageCheck check_page(const std::string& path, long long page) const;
  // The page count of a PDF (read once per run); none for another file, or
  // for a PDF that cannot be read (then noted in page_warnings()).
  std::optional<long long> page_count(const std::string& path) const;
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

  bool page_automation_enabled() const { return page_automation_enabled_; }
  const std::string& exemplary_citation() const { return exemplary_citation_; }
  std::optional<long long> exemplary_page_number() const { return exemplary_page_number_; }
  const std::optional<std::string>& page_pattern_regex() const { return page_pattern_regex_; }
  std::optional<int> exhibit_group_index() const { return exhibit_group_index_; }
  std::optional<int> page_group_index() const { return page_group_index_; }

 private:
  MatchResult match_identifier(const std::vector<std::string>& listing, const std::string& identifier) const;
  ExhibitLookup match_citations(const std::vector<std::string>& listing, std::string_view text) const;
  Status learn_page_pattern_from_example();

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
  mutable PageCounts page_counts_;
};

// "12.0" and "-3.0" without their ".0"; any other text unchanged. Excel
// hands whole numbers over in that form.
std::string strip_float_zero(std::string_view text);

// The Excel linker's clean-up of a cell reference before the checks: ".0"
// endings removed and whole numbers written plainly ("007" -> "7").
std::string clean_excel_reference(std::string_view reference_text);

}  // namespace parvello

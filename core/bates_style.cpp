/*
 * Links citations of Bates numbers to pages, as one citation style of a run. The factory lists the
 * folder, builds the map of production files and hands it to the style. For each text, may_cite is
 * a cheap test that can spare the pattern search, find turns the pattern's matches into citations,
 * and resolve looks a citation's number up in the map. The page counts belong to the context and
 * are shared through a reference.
 */
#include "core/bates_style.h"

#include "core/bates_production.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class BatesStyle : public CitationStyle {
 public:
  BatesStyle(const StyleContext& context, BatesMap map)
      : kind_(context.kind),
        prefix_(context.settings.bates_prefix()),
        lower_prefix_(to_lower_ascii(prefix_)),
        pattern_(bates_citation_pattern(prefix_)),
        map_(std::move(map)),
        page_counts_(context.page_counts) {}

  // The pattern ignores letter case; so does this test, for an ASCII prefix.
  bool may_cite(std::string_view text) const override {
    if (!pattern_ || text.empty()) return false;
    // ASCII lowering leaves other letters as they are, so a plain substring test could miss a
    // prefix that differs only in the case of such a letter. The text is let through and the
    // pattern decides.
    if (!is_ascii(prefix_)) return true;
    return to_lower_ascii(text).find(lower_prefix_) != std::string::npos;
  }

  std::vector<Citation> find(std::string_view text) const override {
    std::vector<Citation> found;
    if (!pattern_) return found;
    for (const RegexMatch& match : pattern_->find_all(text)) {
      Citation citation;
      citation.kind = "bates";
      citation.start = match.start;
      citation.end = match.end;
      citation.text = match.text();
      citation.number = parse_ascii_digits(match.group(1));
      // A digit run too long for a number still counts as a citation, so that resolve can record
      // why it has no link.
      citation.number_unreadable = !citation.number;
      found.push_back(std::move(citation));
    }
    return found;
  }

  Result<Resolution> resolve(const Citation& citation) override {
    Resolution resolution;
    // Set before the checks so that both early returns carry it. A number without a page is an
    // ordinary result with a reason, not a failed status.
    resolution.outcome = CitationOutcome::not_in_production;
    if (!citation.number) {
      resolution.reason = "the Bates number is too long";
      return resolution;
    }
    BatesLookup lookup = locate_bates_number(map_, *citation.number, page_counts_);
    if (!lookup.match) {
      trace("  ✗ No Bates PDF for " + citation.text + ": " + lookup.reason);
      resolution.reason = lookup.reason;
      return resolution;
    }
    const BatesMatch& match = *lookup.match;
    resolution.outcome = CitationOutcome::linked;
    resolution.file = match.path;
    resolution.matches = {match.path};
    resolution.page = match.page;
    resolution.page_count = match.page_count;
    resolution.tooltip = tooltip_of(match);
    return resolution;
  }

 private:
  // A Word document's link names the file first; a cell's, shown only on a
  // link made without a formula, the number.
  std::string tooltip_of(const BatesMatch& match) const {
    const std::string file = file_name_of(match.path);
    const std::string page = std::to_string(match.page);
    // The number is printed from its value, so leading zeros are gone: "VORNA_000123" shows as
    // Bates 123.
    const std::string number = std::to_string(match.bates_number);
    if (kind_ == LinkerKind::excel) return "Bates " + number + " - Page " + page + " of " + file;
    return "Link to " + file + " page " + page + " (Bates " + number + ")";
  }

  static bool is_ascii(std::string_view text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  }

  LinkerKind kind_;
  // Must stay declared before lower_prefix_ and pattern_, which are initialised from it; members
  // are initialised in declaration order.
  std::string prefix_;
  std::string lower_prefix_;
  std::optional<Regex> pattern_;
  BatesMap map_;
  // Only a reference is held, so the counts in the context must outlive the style.
  PageCounts& page_counts_;
};

}  // namespace

Result<std::unique_ptr<CitationStyle>> make_bates_style(const StyleContext& context) {
  if (context.settings.mode() != LinkMode::bates) return std::unique_ptr<CitationStyle>();
  const std::string& folder = context.settings.exhibit_folder();
  Result<FolderListing> listed = context.env.list_folder(folder);
  if (!listed.ok()) {
    trace("Error building Bates map: " + listed.status().message());
    return Status::io_error("Could not read the Bates folder: " + listed.status().message());
  }
  BatesMap map;
  const std::vector<BatesMapEntry> found = find_bates_pdfs(**listed, folder, context.settings.bates_prefix());
  // Of several files with one first number the last in listing order stays.
  for (const BatesMapEntry& entry : found) map[entry.start_page] = entry;
  // This counts the files found, which is more than the map holds when two files share a first
  // number.
  trace("Found " + std::to_string(found.size()) + " Bates PDF files");
  for (const auto& [start, entry] : map) trace("  " + entry.filename + " starts at Bates " + std::to_string(start));
  return std::unique_ptr<CitationStyle>(std::make_unique<BatesStyle>(context, std::move(map)));
}

}  // namespace parvello

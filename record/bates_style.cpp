// The Bates style: citations of pages of a Bates production
// ("VORNA_000123"), linked to the page of the production PDF that holds the
// number.
//
// The production is read from the exhibit folder once, when the style is
// built for a run (core/bates_production.h): its files are named by their
// first Bates number, and a number is found by counting pages from there.
// When its pages carry their Bates stamps in their text layer
// (bates_stamps.h), the stamp counts instead: a number links the page
// stamped with it, the run is warned where that is not the page the names'
// count gives, and a number no page carries is not in the production. A
// number the production does not hold (before its first file, in a gap,
// past its last page, or too long to read) is recorded as not in the
// production, with the reason.
#include "core/bates_production.h"
#include "core/citation_style.h"
#include "core/text.h"
#include "core/trace.h"
#include "record/bates_stamps.h"
#include "record/index_cache.h"

namespace parvello {

namespace {

std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class BatesStyle : public CitationStyle {
 public:
  BatesStyle(const StyleContext& context, BatesMap map, record::BatesStamps stamps)
      : kind_(context.kind),
        prefix_(context.settings.bates_prefix()),
        lower_prefix_(to_lower_ascii(prefix_)),
        pattern_(bates_citation_pattern(prefix_)),
        map_(std::move(map)),
        stamps_(std::move(stamps)),
        page_counts_(context.page_counts) {}

  // The pattern ignores letter case; so does this test, for an ASCII prefix.
  bool may_cite(std::string_view text) const override {
    if (!pattern_ || text.empty()) return false;
    if (!is_ascii(prefix_)) return true;
    return to_lower_ascii(text).find(lower_prefix_) != std::string::npos;
  }

  std::vector<Citation> find(std::string_view text, ScanContext&) override {
    std::vector<Citation> found;
    if (!pattern_) return found;
    for (const RegexMatch& match : pattern_->find_all(text)) {
      Citation citation;
      citation.kind = "bates";
      citation.start = match.start;
      citation.end = match.end;
      citation.text = match.text();
      citation.number = parse_ascii_digits(match.group(1));
      if (!citation.number) citation.reason = "the Bates number is too long";
      found.push_back(std::move(citation));
    }
    return found;
  }

  Result<Resolution> resolve(const Citation& citation) override {
    Resolution resolution;
    resolution.outcome = CitationOutcome::not_in_production;
    if (!citation.number) {
      resolution.reason = citation.reason;
      return resolution;
    }
    BatesLookup lookup = locate(*citation.number);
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

  // The stamped page, or the counted one where the production has no stamps.
  BatesLookup locate(long long number) {
    const record::BatesStampLookup stamped = stamps_.locate(number);
    switch (stamped.answer) {
      case record::StampAnswer::stamped:
        if (stamped.warning) warnings_.push_back(*stamped.warning);
        return BatesLookup{stamped.match, ""};
      case record::StampAnswer::not_in_production:
        return BatesLookup{std::nullopt, stamped.reason};
      case record::StampAnswer::count_pages:
        break;
    }
    return locate_bates_number(map_, number, page_counts_);
  }

  std::vector<std::string> warnings() const override {
    std::vector<std::string> all = stamps_.warnings();
    all.insert(all.end(), warnings_.begin(), warnings_.end());
    return all;
  }

  LinkerKind kind_;
  std::string prefix_;
  std::string lower_prefix_;
  std::optional<Regex> pattern_;
  BatesMap map_;
  record::BatesStamps stamps_;
  PageCounts& page_counts_;
  std::vector<std::string> warnings_;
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
  const std::string& prefix = context.settings.bates_prefix();
  const std::vector<BatesMapEntry> found = find_bates_pdfs(**listed, folder, prefix);
  // Of several files with one first number the last in listing order stays.
  for (const BatesMapEntry& entry : found) map[entry.start_page] = entry;
  trace("Found " + std::to_string(found.size()) + " Bates PDF files");
  for (const auto& [start, entry] : map) trace("  " + entry.filename + " starts at Bates " + std::to_string(start));
  std::vector<BatesMapEntry> files;
  for (const auto& [start, entry] : map) files.push_back(entry);
  record::BatesStamps stamps =
      record::BatesStamps::read(context.env, folder, prefix, files, record::default_cache_folder());
  return std::unique_ptr<CitationStyle>(std::make_unique<BatesStyle>(context, std::move(map), std::move(stamps)));
}

}  // namespace parvello

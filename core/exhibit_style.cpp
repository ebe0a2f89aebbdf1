#include "core/exhibit_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/citation_scan.h"
#include "core/exhibit_names.h"
#include "core/link_paths.h"
#include "core/pinpoint.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

// How far after a citation its page may stand: "Ex. 5, a letter of 3 May
// 2021 from counsel to the court, at p. 12" still counts.
constexpr std::size_t kPageContextLength = 150;
// Cells that are column headings, not references.
constexpr std::array<const char*, 8> kCellHeadingWords = {"exhibit", "exhibits", "ex",       "number",
                                                          "ref",     "reference", "document", "file"};
// A cell longer than this is prose, not a reference.
constexpr std::size_t kCellLengthLimit = 125;
// A bare identifier in a cell: a number, or up to five letters and digits.
constexpr std::size_t kBareIdentifierLength = 5;

std::optional<std::string> bare_identifier(const std::string& cleaned) {
  if (is_ascii_digits(cleaned)) return cleaned;
  const bool alnum = !cleaned.empty() && cleaned.size() <= kBareIdentifierLength &&
                     std::all_of(cleaned.begin(), cleaned.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                     });
  if (alnum) return to_upper_ascii(cleaned);
  return std::nullopt;
}

class ExhibitStyle : public CitationStyle {
 public:
  explicit ExhibitStyle(const StyleContext& context)
      : kind_(context.kind),
        env_(context.env),
        folder_(context.settings.exhibit_folder()),
        page_links_(context.settings.page_links()),
        page_pattern_(context.settings.page_pattern()),
        page_counts_(context.page_counts) {}

  bool may_cite(std::string_view text) const override {
    return kind_ == LinkerKind::excel ? !text.empty() : may_hold_exhibit_citation(text);
  }

  std::vector<Citation> find(std::string_view text, ScanContext&) override {
    return kind_ == LinkerKind::excel ? find_in_cell(text) : find_in_running_text(text);
  }

  Result<Resolution> resolve(const Citation& citation) override {
    Result<std::vector<std::string>> files = find_exhibit_files(env_, folder_, *citation.identifier);
    if (!files.ok()) return files.status();
    if (files->empty()) {
      trace("  ✗ No matching file for '" + citation.text + "'");
      return Resolution();
    }
    Resolution resolution = resolve_file(page_counts_, files->front(), citation.page);
    resolution.matches = std::move(files).value();
    return resolution;
  }

 private:
  Citation citation_of(std::string_view text, const CitedExhibit& cited) const {
    Citation citation;
    citation.kind = "exhibit";
    citation.start = cited.start;
    citation.end = cited.end;
    citation.text = std::string(text.substr(cited.start, cited.end - cited.start));
    citation.written = cited.written;
    citation.listed = cited.listed;
    citation.identifier = cited.identifier;
    return citation;
  }

  // The page written with a citation in the taught style: the pattern must
  // match at the citation itself, not at a later citation of the same
  // exhibit.
  std::optional<long long> taught_page(std::string_view text, const CitedExhibit& cited) const {
    if (!page_pattern_) return std::nullopt;
    const std::size_t context_end = cited.end + utf8_byte_offset(text.substr(cited.end), kPageContextLength);
    return page_of_citation(page_pattern_->regex, text.substr(cited.start, context_end - cited.start), 0,
                            cited.identifier);
  }

  // The citation's page, from the common forms or the taught one; the
  // further pages of a list become citations of their own, each over its
  // digits. A page announced but not read leaves a note.
  void read_pages(std::string_view text, const CitedExhibit& cited, Citation& citation,
                  std::vector<Citation>& found) const {
    const Pinpoint pinpoint = read_pinpoint(text, cited.end);
    if (pinpoint.kind == Pinpoint::Kind::pages) {
      citation.page = pinpoint.pages.front().number;
      for (std::size_t i = 1; i < pinpoint.pages.size(); ++i) {
        const PinpointPage& page = pinpoint.pages[i];
        Citation further = citation;
        further.start = page.start;
        further.end = page.end;
        further.text = std::string(text.substr(page.start, page.end - page.start));
        further.page = page.number;
        found.push_back(std::move(further));
      }
      return;
    }
    citation.page = taught_page(text, cited);
    if (!citation.page && pinpoint.kind == Pinpoint::Kind::not_understood) citation.note = kPageNotUnderstood;
  }

  std::vector<Citation> find_in_running_text(std::string_view text) const {
    std::vector<Citation> found;
    for (const CitedExhibit& cited : find_exhibit_citations(text)) {
      Citation citation = citation_of(text, cited);
      std::vector<Citation> further;
      if (page_links_ && cited.written) read_pages(text, cited, citation, further);
      found.push_back(std::move(citation));
      for (Citation& page : further) found.push_back(std::move(page));
    }
    return found;
  }

  std::vector<Citation> find_in_cell(std::string_view text) const {
    const std::string cleaned = clean_cell_reference(text);
    const std::string lowered = to_lower_ascii(cleaned);
    if (std::find(kCellHeadingWords.begin(), kCellHeadingWords.end(), lowered) != kCellHeadingWords.end()) return {};
    if (utf8_length(cleaned) > kCellLengthLimit) return {};
    std::vector<Citation> found;
    for (const CitedExhibit& cited : find_exhibit_citations(text)) {
      Citation citation = citation_of(text, cited);
      // A cell is one link: the further pages of a list have none of their own.
      std::vector<Citation> further;
      if (page_links_) read_pages(text, cited, citation, further);
      found.push_back(std::move(citation));
    }
    if (std::optional<std::string> bare = bare_identifier(cleaned)) {
      Citation citation;
      citation.kind = "exhibit";
      citation.end = text.size();
      citation.text = std::string(text);
      citation.identifier = *bare;
      citation.tentative = true;
      found.push_back(std::move(citation));
    }
    return found;
  }

  LinkerKind kind_;
  Env& env_;
  std::string folder_;
  bool page_links_;
  const std::optional<PagePattern>& page_pattern_;
  PageCounts& page_counts_;
};

}  // namespace

std::string strip_float_zero(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == ".0") {
    std::string without = replace_all(text, ".0", "");
    if (is_ascii_digits(replace_all(without, "-", ""))) return without;
  }
  return std::string(text);
}

std::string clean_cell_reference(std::string_view reference_text) {
  std::string text = strip_float_zero(trim(reference_text));
  if (!is_ascii_digits(replace_all(replace_all(text, "-", ""), ".", ""))) return text;
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    return text;
  }
  if (used != text.size() || !std::isfinite(value) || value != std::floor(value)) return text;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
  return buffer;
}

Result<std::vector<std::string>> find_exhibit_files(Env& env, const std::string& folder,
                                                    const std::string& identifier) {
  Result<FolderListing> listed = env.list_folder(folder);
  if (!listed.ok()) {
    trace("Error reading folder: " + listed.status().message());
    return Status::io_error("Could not read the exhibit folder: " + listed.status().message());
  }
  const std::vector<std::string>& listing = **listed;
  std::vector<std::string> folders;  // of the first form that names one
  for (const char* form : kExhibitNameForms) {
    const std::string prefix = form + identifier;
    std::vector<std::string> files;
    std::vector<std::string> folders_here;
    // The listing is in ascending byte order, so the names that begin with
    // the prefix stand together, from the first name not below the prefix.
    for (auto it = std::lower_bound(listing.begin(), listing.end(), prefix);
         it != listing.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
      const std::string& name = *it;
      const bool exact = name.size() == prefix.size();
      if (!exact && !is_exhibit_name_separator(name[prefix.size()])) continue;
      std::string path = join_path(folder, name);
      const bool is_folder = env.kind_of(path) == FileKind::folder;
      trace(std::string("    ") + (exact ? "Exact" : "Partial") + " match: " + name + (is_folder ? "/" : ""));
      (is_folder ? folders_here : files).push_back(std::move(path));
    }
    if (!files.empty()) return files;
    if (folders.empty()) folders = std::move(folders_here);
  }
  return folders;
}

Result<std::unique_ptr<CitationStyle>> make_exhibit_style(const StyleContext& context) {
  if (context.settings.mode() != LinkMode::exhibit) return std::unique_ptr<CitationStyle>();
  return std::unique_ptr<CitationStyle>(std::make_unique<ExhibitStyle>(context));
}

}  // namespace parvello

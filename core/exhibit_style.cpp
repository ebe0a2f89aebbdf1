#include "core/exhibit_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/citation_scan.h"
#include "core/exhibit_names.h"
#include "core/link_paths.h"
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

std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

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
        page_pattern_(context.settings.page_pattern()),
        page_counts_(context.page_counts) {}

  bool may_cite(std::string_view text) const override {
    return kind_ == LinkerKind::excel ? !text.empty() : may_hold_exhibit_citation(text);
  }

  std::vector<Citation> find(std::string_view text) const override {
    return kind_ == LinkerKind::excel ? find_in_cell(text) : find_in_running_text(text);
  }

  Result<Resolution> resolve(const Citation& citation) override {
    Result<std::vector<std::string>> files = find_exhibit_files(env_, folder_, *citation.identifier);
    if (!files.ok()) return files.status();
    Resolution resolution;
    if (files->empty()) {
      trace("  ✗ No matching file for '" + citation.text + "'");
      return resolution;
    }
    resolution.outcome = CitationOutcome::linked;
    resolution.file = files->front();
    resolution.matches = std::move(files).value();
    if (citation.page) {
      const PageCheck check = page_counts_.check_page(*resolution.file, *citation.page);
      resolution.outcome = check.outcome;
      resolution.page = check.page;
      resolution.page_count = check.page_count;
      resolution.reason = check.reason;
    }
    resolution.tooltip = "Link to " + file_name_of(*resolution.file);
    if (resolution.page) resolution.tooltip += " page " + std::to_string(*resolution.page);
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
    citation.identifier = cited.identifier;
    return citation;
  }

  std::vector<Citation> find_in_running_text(std::string_view text) const {
    std::vector<Citation> found;
    for (const CitedExhibit& cited : find_exhibit_citations(text)) {
      Citation citation = citation_of(text, cited);
      if (page_pattern_ && cited.written) {
        // The page written with this citation: the pattern must match at the
        // citation itself, not at a later citation of the same exhibit.
        const std::size_t context_end = cited.end + utf8_byte_offset(text.substr(cited.end), kPageContextLength);
        const std::string_view context = text.substr(cited.start, context_end - cited.start);
        citation.page = page_of_citation(page_pattern_->regex, context, 0, cited.identifier);
      }
      found.push_back(std::move(citation));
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
      if (page_pattern_) citation.page = page_of_citation(page_pattern_->regex, text, cited.start, cited.identifier);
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

/*
 * Builds the result for a citation whose file is already known, letting the page check overrule
 * the linked default.
 */
#include "core/citation_style.h"

namespace parvello {

namespace {

// With no slash, npos + 1 wraps to 0 and the whole path is returned.
std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

Resolution resolve_file(PageCounts& counts, const std::string& file, std::optional<long long> page) {
  Resolution resolution;
  resolution.outcome = CitationOutcome::linked;
  resolution.file = file;
  resolution.matches = {file};
  if (page) {
    const PageCheck check = counts.check_page(file, *page);
    resolution.outcome = check.outcome;
    resolution.page = check.page;
    resolution.page_count = check.page_count;
    resolution.reason = check.reason;
  }
  resolution.tooltip = "Link to " + file_name_of(file);
  // Tests the checked page, not the cited one, so a page the check drops goes unnamed.
  if (resolution.page) resolution.tooltip += " page " + std::to_string(*resolution.page);
  return resolution;
}

}  // namespace parvello

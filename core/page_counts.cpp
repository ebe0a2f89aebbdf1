/*
 * Measures cited pages against the real length of each PDF, with the counter that was handed in.
 * check_page and pages_of leave early without a counter or for other file names, and otherwise go
 * through count, which holds the cache and turns a failure into a warning. Setting a counter
 * empties all of this state, so it belongs before the first check of a run.
 */
#include "core/page_counts.h"

#include <utility>

#include "core/link_paths.h"
#include "core/text.h"

namespace parvello {

namespace {

// The size test comes first because size() - 4 would wrap around for a shorter path and make
// substr throw.
bool is_pdf_name(const std::string& path) {
  return path.size() >= 4 && to_lower_ascii(path.substr(path.size() - 4)) == ".pdf";
}

// Separators of both flavours count: the name only labels a message.
std::string name_of(const std::string& path) { return file_name_of(path, PathFlavour::windows); }

}  // namespace

void PageCounts::set_counter(PageCounter counter) {
  counter_ = std::move(counter);
  clear();
}

void PageCounts::clear() {
  counts_.clear();
  warnings_.clear();
  warned_.clear();
}

Result<long long> PageCounts::count(const std::string& path) {
  if (!counter_) return Status::failed("Page counts are not read");
  auto known = counts_.find(path);
  if (known != counts_.end()) return known->second;
  Result<long long> counted = Status::failed("Could not read the page count of " + path);
  try {
    counted = counter_(path);
  } catch (const std::exception& e) {
    counted = Status::failed("Could not read the page count of " + path + ": " + e.what());
  }
  if (!counted.ok()) warn(counted.status().message() + "; its links are made without a page check");
  // Failures are kept as well, so an unreadable file is not opened again for its next link. The
  // key is the path as spelled.
  counts_.emplace(path, counted);
  return counted;
}

PageCheck PageCounts::check_page(const std::string& path, long long page) {
  PageCheck check;
  check.page = page;
  if (!counter_ || !is_pdf_name(path)) return check;
  Result<long long> pages = count(path);
  // The page stays set and the outcome stays linked; only the reason tells the caller that nothing
  // was checked.
  if (!pages.ok()) {
    check.reason = pages.status().message();
    return check;
  }
  check.page_count = *pages;
  // The last page is still inside: of 12 pages, page 12 is kept and page 13 is dropped.
  if (page > *pages) {
    check.page.reset();
    check.outcome = CitationOutcome::page_past_end;
    check.reason = "page " + std::to_string(page) + " lies past the end of " + name_of(path) + " (" +
                   std::to_string(*pages) + (*pages == 1 ? " page)" : " pages)");
  }
  return check;
}

std::optional<long long> PageCounts::pages_of(const std::string& path) {
  if (!counter_ || !is_pdf_name(path)) return std::nullopt;
  Result<long long> pages = count(path);
  return pages.ok() ? std::optional<long long>(*pages) : std::nullopt;
}

void PageCounts::warn(const std::string& message) {
  if (warned_.insert(message).second) warnings_.push_back(message);
}

}  // namespace parvello

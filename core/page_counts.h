// Page counts of the PDFs that links point into, so that no link names a
// page past the end of its file.
//
// Core reads no PDF itself: the linkers hand in a PageCounter (QPDF behind
// it), and PageCounts asks it at most once per file until clear() is called
// at the start of the next run. Without a counter no page is ever checked.
// A PDF that cannot be read is noted once in warnings(), and links into it
// are made without a check.
//
// Entry points:
//   count(path)             the page count, or the Status saying why none
//   check_page(path, page)  whether a cited page lies inside the file; never
//                           fails (an unreadable file keeps its page)
//   pages_of(path)          the page count of a PDF; none for another file
//                           or one that cannot be read
//   warnings()              one line per unreadable file and per other
//                           problem noted with warn(), in the order met
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/run_outcome.h"
#include "core/status.h"

namespace parvello {

// Counts the pages of the PDF at `path`; the Status names the file and the
// reason when it cannot.
using PageCounter = std::function<Result<long long>(const std::string& path)>;

// What the check of one cited page found.
struct PageCheck {
  std::optional<long long> page;        // the page to link to; none when past the end
  std::optional<long long> page_count;  // when the file was read
  CitationOutcome outcome = CitationOutcome::linked;  // linked, or page_past_end
  std::optional<std::string> reason;    // why the page was dropped or not checked
};

class PageCounts {
 public:
  void set_counter(PageCounter counter);
  bool has_counter() const { return static_cast<bool>(counter_); }
  void clear();

  // Without a counter: a failed Status, and nothing noted.
  Result<long long> count(const std::string& path);

  // Only a ".pdf" file is checked; any other target keeps its page.
  PageCheck check_page(const std::string& path, long long page);
  std::optional<long long> pages_of(const std::string& path);

  // Notes a problem once, however often it is met.
  void warn(const std::string& message);
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  PageCounter counter_;
  std::map<std::string, Result<long long>> counts_;
  std::vector<std::string> warnings_;
  std::set<std::string> warned_;
};

}  // namespace parvello

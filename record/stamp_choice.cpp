/*
 * Picks one stamp per page in a single pass from first page to last. Each choice becomes the
 * "before" of the next page, so an early choice steers those that follow.
 */
#include "record/stamp_choice.h"

#include <algorithm>

namespace parvello::record {

namespace {

// Two absent volumes or cases count as equal, but both page numbers must be present.
bool runs_on(const PageNumbers& before, const PageNumbers& after) {
  return before.volume == after.volume && before.record_case == after.record_case && before.page && after.page &&
         *after.page == *before.page + 1;
}

template <typename Accept>
std::optional<PageNumbers> first_that(const std::vector<PageNumbers>& numbers, Accept accept) {
  auto found = std::find_if(numbers.begin(), numbers.end(), accept);
  if (found == numbers.end()) return std::nullopt;
  return *found;
}

// `here` must not be empty, since the last resort is its back(). With 7 chosen before, a page
// showing 45 and 8 gets 8; with nothing before or expected, a page showing 1 and 45 gets 1 if the
// next page shows 2.
PageNumbers choose_one(const std::vector<PageNumbers>& here, const std::optional<PageNumbers>& before,
                       const std::optional<PageNumbers>& expected, const std::vector<PageNumbers>* next) {
  if (here.size() == 1) return here.front();
  if (before) {
    if (auto on = first_that(here, [&](const PageNumbers& n) { return runs_on(*before, n); })) return *on;
  }
  if (expected) {
    if (auto named = first_that(here, [&](const PageNumbers& n) { return n == *expected; })) return *named;
  }
  if (next != nullptr) {
    auto leads_on = [&](const PageNumbers& n) {
      return std::any_of(next->begin(), next->end(), [&](const PageNumbers& m) { return runs_on(n, m); });
    };
    if (auto on = first_that(here, leads_on)) return *on;
  }
  return here.back();
}

}  // namespace

std::vector<std::optional<PageNumbers>> choose_stamps(const std::vector<std::vector<PageNumbers>>& found,
                                                      const std::vector<std::optional<PageNumbers>>& expected) {
  std::vector<std::optional<PageNumbers>> chosen(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].empty()) continue;
    // A page without numbers leaves an empty entry, so the page after it has no predecessor and
    // falls to the later rules.
    const std::optional<PageNumbers> before = i > 0 ? chosen[i - 1] : std::nullopt;
    const std::optional<PageNumbers> named = i < expected.size() ? expected[i] : std::nullopt;
    const std::vector<PageNumbers>* next = i + 1 < found.size() ? &found[i + 1] : nullptr;
    chosen[i] = choose_one(found[i], before, named, next);
  }
  return chosen;
}

}  // namespace parvello::record

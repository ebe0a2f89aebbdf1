// Choosing the stamp of each page from the numbers its text shows.
//
// A page's text layer may show numbers of the stamp's form beside the stamp
// itself: a record page that cites another ("see ROA.45"), a privilege log
// that lists Bates numbers. Stamps run on from page to page, so of several
// numbers a page shows, its stamp is the one that runs on from the page
// before; else the one the file name's count gives the page; else the one
// the next page runs on from; else the last (a stamp is drawn after the
// page's own content). A page that shows one number has that one.
//
// Entry point:
//   choose_stamps(found, expected)  one stamp or none per page; never fails
#pragma once

#include <optional>
#include <vector>

#include "record/page_template.h"

namespace parvello::record {

// `found[i]`: the numbers page i shows, in text order; `expected[i]`: the
// page's number by the file name's count, when the name gives one (may be
// shorter than `found`).
std::vector<std::optional<PageNumbers>> choose_stamps(const std::vector<std::vector<PageNumbers>>& found,
                                                      const std::vector<std::optional<PageNumbers>>& expected);

}  // namespace parvello::record

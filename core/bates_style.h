// The Bates style: citations of pages of a Bates production
// ("VORNA_000123"), linked to the page of the production PDF that holds the
// number (bates_production.h).
//
// The production is read from the exhibit folder once, when the style is
// built for a run; the page counts of its files are read when a number
// first lands in them. A number the production does not hold (before its
// first file, in a gap, past its last page, or too long to read) is
// recorded as not in the production, with the reason.
//
//   make_bates_style(context)  the style in Bates mode, else null; io_error
//                              when the folder cannot be listed
#pragma once

#include <memory>

#include "core/citation_style.h"

namespace parvello {

Result<std::unique_ptr<CitationStyle>> make_bates_style(const StyleContext& context);

}  // namespace parvello

// Page citations: the style a writer cites pages in, learned from one example
// ("Ex. 5 at p. 12" citing page 12), and the page a citation written in that
// style names.
//
// The example's page number is looked for with eight probes ("at p. 12",
// "at pp. 12", "at 12", "p. 12", "pp. 12", "page 12", "pages 12", "12"); the
// first that occurs fixes the style, and the page pattern is assembled from a
// citation lead, the identifier (group 1), a stretch without a period that
// does not run over another citation, and the page form (group 2). The
// pattern must read the example back as its own identifier and page.
//
// Entry points:
//   learn_page_pattern(example, page)  the pattern, or invalid_argument with
//                                      "Could not learn the page-citation
//                                      style: {why}"
//   page_of_citation(pattern, text, start, identifier)  the page written with
//                                      the citation that begins at `start`
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/regex.h"
#include "core/status.h"

namespace parvello {

struct PagePattern {
  std::string text;  // the regular expression
  Regex regex;
  std::size_t type = 0;  // which probe found the example's page
};

Result<PagePattern> learn_page_pattern(std::string_view example, long long page);

// The pattern must match at `start` itself and read `identifier` (letter case
// aside) there: a page written with a later citation is never this one's.
// None for page 0.
std::optional<long long> page_of_citation(const Regex& pattern, std::string_view text, std::size_t start,
                                          std::string_view identifier);

}  // namespace parvello

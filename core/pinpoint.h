// Pinpoints: where in a cited document a citation points, as lawyers write
// it right after the citation (directly, after a comma, or inside the same
// parenthesis).
//
// Pages are read in these forms, letter case aside:
//   "at 7", "at p. 7", "at pp. 7–9", "p. 7", "pp. 7-9", "pg. 7", "page 7",
//   ", at 7", "at 7 n.3" (a note on page 7), "at 7:3–15" (lines 3 to 15 of
//   page 7 of a transcript).
// A range gives its first page. A list of pages ("at 7, 12, 15", "at 7 & 12")
// gives each page with the digits it is written with, so that each can carry
// a link of its own. Paragraphs and sections ("¶ 3", "at ¶ 4", "§ 4.1") are
// pinpoints too, but no pages; a page may follow them ("§ 4, at 3"). A year
// ("Ex. 4, 2019", "Ex. 4 (2019)") is no pinpoint.
//
// A word that announces a page ("at", "p.", "pp.", "page", "pg.") followed
// closely by a number that none of the forms reads ("at p.12a", "at page-7")
// is a page not understood: the caller links without the page and says so.
//
//   read_pinpoint(text, from)   what stands at byte `from`; never fails
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace parvello {

struct PinpointPage {
  long long number = 0;
  std::size_t start = 0;  // bytes of its digits, end exclusive
  std::size_t end = 0;
};

struct Pinpoint {
  enum class Kind {
    none,            // nothing that points into the document
    pages,           // one page or a list of pages
    paragraph,       // a paragraph or section without a page
    not_understood,  // a page announced but not read
  };
  Kind kind = Kind::none;
  std::vector<PinpointPage> pages;  // Kind::pages: the first is the citation's own
  std::size_t end = 0;              // where the pinpoint ends
};

Pinpoint read_pinpoint(std::string_view text, std::size_t from);

}  // namespace parvello

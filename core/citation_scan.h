// Exhibit citations in running text: where each one stands and which
// exhibits it names.
//
// A citation is a lead ("Ex.", "Exhibit", "Ex", "Ex_", in any letter case)
// followed by an identifier (digits with at most one letter, or one letter),
// and it neither begins nor ends inside a word: "Index. 5", "Apex 5",
// "Exhibition", "Ex. 5and" and "Ex. 12AB" hold none, while "(Ex. 5)",
// "Ex. 5's", "Ex. 5A-1" and "Ex.5" do. After a plural lead ("Exhibits",
// "Exs.") a list or a range names several exhibits: "Exhibits 3, 4, and 7",
// "Exs. 3–5", "Exhibits A through C". A singular lead names one exhibit
// whatever follows it ("Ex. 3, 4" cites exhibit 3, perhaps at page 4).
//
// Every identifier written in the text is a CitedExhibit with the span its
// link covers: the first of a citation together with its lead ("Exhibits 3"),
// the others alone ("4"). An identifier that a range only implies ("4" of
// "Exs. 3–5") is cited too, but has no text of its own to carry a link.
//
// Entry points; none fails, and a text that is not valid UTF-8 holds no
// citation:
//   find_exhibit_citations(text)      every cited identifier, in text order
//   may_hold_exhibit_citation(text)   a cheap first test: false only for a
//                                     text in which the search finds nothing
//   extract_exhibit_identifier(text)  group 1 of the first singular pattern,
//                                     in list order, that occurs in the text
//   exhibit_citation_pattern_texts()  the singular patterns, in that order
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

struct CitedExhibit {
  std::string identifier;  // as written; an implied one as its range implies it
  std::size_t start = 0;   // byte offsets of the text the link covers, end exclusive;
  std::size_t end = 0;     // for an implied identifier, the range ("3–5")
  bool written = true;     // false: implied by a range, no text of its own
  bool with_lead = true;   // the span begins at the lead: the first of its citation
  bool listed = false;     // named together with other exhibits, in a list or a range
};

std::vector<CitedExhibit> find_exhibit_citations(std::string_view text);

bool may_hold_exhibit_citation(std::string_view text);

std::optional<std::string> extract_exhibit_identifier(std::string_view text);

// Group 1 of each pattern is the identifier.
const std::vector<std::string>& exhibit_citation_pattern_texts();

}  // namespace parvello

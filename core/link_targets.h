// Link targets as text: the path a link names, the page it names, and
// whether it names a file at all.
//
// Our links are written as a path relative to the document, followed by
// "#page=" and a page number when a page is known ("Exhibits/Ex. 5.pdf#page=12").
// Stored in a document or a PDF the same target is a URI reference, its
// spaces and other characters escaped ("Exhibits/Ex.%205.pdf#page=12"). The
// functions here take targets apart so that the two spellings can be compared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvello {

struct LinkTarget {
  std::string path;               // everything before the page fragment
  std::optional<long long> page;  // the page named by a trailing "#page=N"
};

// Only a trailing "#page=" followed by digits is a page: "Sons #2.pdf" keeps
// its "#", and a page too large to count is left in the path.
LinkTarget split_link_target(std::string_view target);

// A URI reference as a reader follows it: the first "#" begins the fragment,
// and the path's escapes are decoded ("Ex.%205.pdf#page=3" -> {"Ex. 5.pdf", 3}).
// A fragment other than a page leaves a path that ends in "#", which names
// no file of ours.
LinkTarget followed_uri_target(std::string_view uri);

// Every "%" followed by two hexadecimal digits becomes the byte they name;
// anything else stays as it is.
std::string percent_decoded(std::string_view text);

// The scheme of a URL in lower case ("https", "mailto", "file"), or "" for a
// path. A single letter before ":" is a Windows drive, not a scheme.
std::string uri_scheme(std::string_view target);

// Links to the web or to mail, which no check or filing treats as files.
bool is_web_link(std::string_view target);

}  // namespace parvello

// Appending an exhibit's pages to the filing, its own links and bookmarks
// moved along. Internal to office/pdf.
//
// QPDF copies a page with everything it refers to, except other pages: a
// link or bookmark that goes to another page of the exhibit would come
// out going nowhere. So every link of the exhibit that goes to one of its
// pages is pointed again at that page's copy, named destinations included
// (the filing does not carry the exhibit's names). A link to a file outside
// the filing (a file URL or relative path, a launched file, a page of
// another PDF) is removed; web links stay.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

#include "office/pdf/filing_outline.h"

namespace parvello::office {

struct AppendedExhibit {
  std::vector<QPDFObjectHandle> pages;  // its pages in the filing, in order
  std::vector<OutlineNode> outline;     // its own bookmarks, pointing into the filing
  int outside_links_removed = 0;
};

// Appends every page of `exhibit` to the end of `filing`. Throws what QPDF
// throws when a page cannot be read; the filing then holds none of them.
AppendedExhibit append_exhibit(QPDF& filing, QPDF& exhibit);

}  // namespace parvello::office

// Appending the pages of one PDF to another, its own links and bookmarks
// moved along and its active content left behind. Internal to office/pdf.
//
// QPDF copies a page with everything it refers to, except other pages: a
// link or bookmark that goes to another page of the source would come out
// going nowhere. So every link of the source that goes to one of its pages
// is pointed again at that page's copy, named destinations included (the
// result does not carry the source's names). A link to a file outside (a
// file URL or relative path, a launched file, a page of another PDF) is
// removed; web links stay. Then the copies lose their active content
// (active_content_removal.h).
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

#include "office/pdf/pdf_assembly.h"

namespace parvello::office {

struct AppendedPages {
  std::vector<QPDFObjectHandle> pages;  // the copies, in order
  PdfOutline outline;                   // the source's bookmarks, going to the copies
  int outside_links_removed = 0;
  std::vector<ActiveContent> active_content_removed;  // pages counted in the source
};

// Appends every page of `source` to the end of `target`. Throws what QPDF
// throws when a page cannot be read; `target` then holds none of them.
AppendedPages append_pages(QPDF& target, QPDF& source);

}  // namespace parvello::office

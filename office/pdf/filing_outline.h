// The bookmarks (outline) of a filing PDF. Internal to office/pdf.
//
// The filing's outline is built afresh: a bookmark for the document with the
// document's own bookmarks under it, then one per exhibit with the
// exhibit's own bookmarks under it. Every bookmark is written closed, so a
// viewer shows the top level first.
#pragma once

#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace parvello::office {

struct OutlineNode {
  std::string title;             // UTF-8
  QPDFObjectHandle destination = QPDFObjectHandle::newNull();  // explicit, in the filing; null: none
  std::vector<OutlineNode> kids;
};

// The filing's page object for a page of the source, counted from 0, or
// null when the page is not in the filing.
using PageInFiling = std::function<QPDFObjectHandle(int source_page)>;

// The bookmarks of `source`, their destinations moved onto the filing's
// pages (keeping the view each names). A bookmark whose destination cannot
// be resolved is kept without one. QPDF stops at loops and at a nesting
// depth no real outline reaches.
std::vector<OutlineNode> read_outline(QPDF& source, const PageInFiling& page_in_filing);

// Replaces the outline of `pdf` with `top` and asks viewers to show it.
void write_outline(QPDF& pdf, const std::vector<OutlineNode>& top);

}  // namespace parvello::office

// Bookmarks (the outline) of a PDF, read and written. Internal to office/pdf.
//
// The outline is a tree of dictionaries linked by /First and /Next, which a
// hostile file can make loop (an item's /Next leading back to an earlier
// item) or nest deeper than any viewer shows. The reading therefore walks
// it itself, without recursion: every item is read once (an item seen
// before ends its chain), at most kMaxOutlineDepth levels deep and
// kMaxOutlineItems items in all. What was read before a cut is kept, and
// the cut is described with the title where it happened.
//
// Written bookmarks are closed, so a viewer shows the top level first.
#pragma once

#include <cstddef>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

#include "office/pdf/pdf_assembly.h"

namespace parvello::office {

// Deeper than any outline a program writes for people to read.
constexpr int kMaxOutlineDepth = 50;
// More than a bookmark for each page of the longest scans.
constexpr std::size_t kMaxOutlineItems = 100000;

// The bookmarks of `source`, their places moved by `first_page` (where the
// source's first page is now); a destination that names no page of the
// source goes nowhere.
PdfOutline read_outline(QPDF& source, int first_page);

// Replaces the outline of `pdf` with `top`, whose places are indexes into
// `pages`, and asks viewers to show it.
void write_outline(QPDF& pdf, const std::vector<PdfBookmark>& top, const std::vector<QPDFObjectHandle>& pages);

}  // namespace parvello::office

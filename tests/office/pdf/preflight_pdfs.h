// PDFs seeded with what a court's preflight looks for, each written by QPDF
// from a layout: pages with text or an image, page labels, bookmarks, the
// bookmarks panel, PDF/A markers, and one defect at a time (active content,
// a link outside, a font left out, encryption).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace parvello::testing {

enum class Encryption {
  none,
  owner_only,     // opens without a password, but is encrypted
  user_password,  // needs a password to open
};

struct SeededPdf {
  int pages = 1;
  bool text = true;           // each page says "Page n" in `font` (not embedded)
  std::string font = "Helvetica";
  std::set<int> image_pages;  // pages (from 1) that also show an image
  std::set<int> image_only;   // pages (from 1) that show an image and no text
  // Page label ranges: the first page (from 0) and the prefix of its
  // decimal numbers from 1 ("Ex. 5-" gives "Ex. 5-1", "Ex. 5-2", ...).
  std::vector<std::pair<int, std::string>> labels;
  std::vector<std::pair<std::string, int>> bookmarks;  // title, page from 0
  bool opens_with_bookmarks = false;
  bool pdfa_markers = false;      // XMP pdfaid 2b and a PDF/A output intent
  std::string link_action;        // an action of a link on page 1, as PDF text
  bool embedded_file = false;
  Encryption encryption = Encryption::none;
};

void write_seeded_pdf(const std::string& path, const SeededPdf& layout);

// A filing of three blank pages (the brief, Ex. 5, Ex. 7) that meets what
// every court asks: page labels, a bookmark for each, the bookmarks panel
// and PDF/A markers, and no text (so no font to embed).
SeededPdf filing_for_every_court();

}  // namespace parvello::testing

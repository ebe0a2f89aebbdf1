// Chosen pages of several PDFs gathered into one, and the pages of a worked
// copy of that one put back into their own PDFs: so that a program that
// works on pages (OCRmyPDF, which takes most of a second to start) runs once
// over the pages of many files, while each file keeps everything of its own.
//
// gather_pages copies the pages, in the order given, into a new PDF without
// their annotations: the program works on what a page itself shows, and the
// annotations stay on the original.
//
// put_back_pages writes a copy of an original PDF in which each of its listed
// pages takes the /Contents and /Resources of its page of the worked PDF
// (copied in with everything they use). The page objects stay, and with
// them their annotations and links, the bookmarks and named destinations
// that point at them, the page labels and everything else of the file. This
// suits a program that leaves each page's geometry as it was, as OCRmyPDF
// does unless told to --rotate-pages or --deskew; a worked page whose media
// box or rotation differs from its original's is refused rather than put
// back askew.
//
// Pages are counted from 1, as read_image_pages_without_text (image_pages.h)
// gives them. Both write through write_pdf (qpdf_files.h): the file appears
// whole at its path, which must be free, or not at all.
//
// Entry points:
//   gather_pages(env, sources, path)   Status: invalid_argument "<file> has
//       no page N"; corrupt "Could not read PDF <file>: ..." when a source
//       cannot be read; io_error "Could not write PDF <path>: ..."
//   put_back_pages(env, original, worked, first_worked_page, path)   Status:
//       invalid_argument when the original or the worked PDF lacks a page;
//       failed "page N of <worked> is not laid out as page M of <original>";
//       corrupt and io_error as above
#pragma once

#include <string>
#include <vector>

#include "core/env.h"
#include "core/status.h"

namespace parvello::office {

struct PagesOfPdf {
  std::string path;
  std::vector<int> pages;  // from 1, in the order they go
};

// One PDF at `path` of the pages of `sources`, one source after another.
Status gather_pages(Env& env, const std::vector<PagesOfPdf>& sources, const std::string& path);

// A copy at `path` of `original.path` whose pages `original.pages` take the
// contents of the pages of `worked` from `first_worked_page` on, in order.
Status put_back_pages(Env& env, const PagesOfPdf& original, const std::string& worked, int first_worked_page,
                      const std::string& path);

}  // namespace parvello::office

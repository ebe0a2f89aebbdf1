// The text layer of a PDF, page by page, as poppler reads it: what a stamp
// ("ROA.123", "VORNA_000123") or a transcript's "Page 23" says on each page.
//
// The text comes in the order the page draws it (poppler's raw order), which
// keeps a stamp's characters together wherever it sits on the page. A page
// without a text layer (a scan never run through OCR) gives "". Poppler's own
// messages about damaged objects are kept off standard error.
//
// Entry point:
//   read_page_texts(pdf)  one UTF-8 text per page, in page order; corrupt
//                         when poppler cannot open the file ("… is encrypted"
//                         when it needs a password)
//   read_page_texts(pdf, pages)  the same for the pages listed (from 0), in
//                         their order; a page past the end gives ""
#pragma once

#include <string>
#include <vector>

#include "core/status.h"
#include "office/pdf/pdf_bytes.h"

namespace parvello::office {

Result<std::vector<std::string>> read_page_texts(const PdfBytes& pdf);
Result<std::vector<std::string>> read_page_texts(const PdfBytes& pdf, const std::vector<int>& pages);

}  // namespace parvello::office

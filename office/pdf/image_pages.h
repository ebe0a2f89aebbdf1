// Pages that show an image but hold no text: a scan never run through OCR,
// which a court cannot search. Preflight reports them (pdf_facts.h) and the
// filing's OCR reads only exhibits that have them.
//
// A page shows an image when its resources, or those of a form it draws,
// hold an image XObject (inline images, which scanners do not write, are
// not looked for); it has text when poppler finds any that is not
// whitespace, invisible OCR text included.
//
// Entry points:
//   read_image_pages_without_text(path)  Result: the pages, from 1; not_found,
//       io_error or corrupt (a file that cannot be read as a PDF) with the
//       reason
//   shows_image(page, each_resources)    whether the page shows an image;
//       calls `each_resources` with the page's resources and those of each
//       form it draws (internal to office/pdf: QPDF types)
//   without_text(bytes, pages)           of `pages` (from 0), those whose
//       text is empty, counted from 1; corrupt when poppler cannot read it
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "office/pdf/pdf_bytes.h"

class QPDFObjectHandle;

namespace parvello::office {

Result<std::vector<int>> read_image_pages_without_text(const std::string& path);

using ResourcesVisitor = std::function<void(QPDFObjectHandle resources)>;
bool shows_image(QPDFObjectHandle page, const ResourcesVisitor& each_resources);

Result<std::vector<int>> without_text(const PdfBytes& bytes, const std::vector<int>& pages);

}  // namespace parvello::office

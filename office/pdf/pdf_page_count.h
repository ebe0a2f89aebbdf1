// The number of pages of a PDF, read with QPDF: what the linkers hand the
// citation engine so that no link names a page past the end of its file.
//
// Entry point:
//   pdf_page_count(path)  the page count, or a corrupt Status naming the file
//                         and QPDF's reason ("Could not read the page count of
//                         /x/Ex. 7.pdf: ..."); the file is closed again before
//                         it returns
#pragma once

#include <string>

#include "core/status.h"

namespace parvello::office {

Result<long long> pdf_page_count(const std::string& path);

}  // namespace parvello::office

// The page labels of a PDF: the number or text a viewer shows for each page
// ("iv", "ROA.123", "Appx0042"), as the file's /PageLabels tree gives them.
//
// A label is its range's prefix followed by the page's number in the range's
// style: decimal, upper or lower roman, upper or lower letters ("A" … "Z",
// "AA" …); a range without a style gives the prefix alone.
//
// Entry point:
//   read_page_labels(pdf)  one label per page, in page order, "" for a page
//                          no range covers (every page of a PDF without
//                          labels); corrupt with QPDF's reason when the file
//                          cannot be read ("… is encrypted" when it needs a
//                          password)
#pragma once

#include <string>
#include <vector>

#include "core/status.h"
#include "office/pdf/pdf_bytes.h"

namespace parvello::office {

Result<std::vector<std::string>> read_page_labels(const PdfBytes& pdf);

}  // namespace parvello::office

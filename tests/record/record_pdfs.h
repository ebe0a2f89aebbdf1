// Record PDFs written by the tests with QPDF: pages of text (a text layer,
// as a stamped record has), and page labels where a test asks for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace parvello::testing {

// The pages from `first_page` (0 for the first) on are labelled `prefix`
// followed by a number in `style` ('D' decimal, 'r' lower roman; 0 none)
// counting from `start`.
struct LabelRange {
  int first_page = 0;
  std::string prefix;
  long long start = 1;
  char style = 'D';
};

struct RecordPdf {
  std::vector<std::vector<std::string>> pages;  // each page's lines of text, top to bottom
  std::vector<LabelRange> labels;
};

void write_record_pdf(const std::string& path, const RecordPdf& pdf);

// `count` pages, page i showing a line of body text and, at its foot, the
// stamp `stamp(i)` (no stamp when it gives "").
RecordPdf stamped_pages(int count, const std::function<std::string(int)>& stamp);

// The text pdftotext reads from one page (1 for the first) of a PDF.
std::string pdftotext_page(const std::string& pdf, int page);

}  // namespace parvello::testing

#include "office/pdf/pdf_page_count.h"

#include <exception>
#include <qpdf/QPDF.hh>

namespace parvello::office {

Result<long long> pdf_page_count(const std::string& path) {
  try {
    // QPDF reads the cross-reference table and the page tree, not the pages'
    // content, and closes the file when `pdf` goes.
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    return static_cast<long long>(pdf.getAllPages().size());
  } catch (const std::exception& e) {
    return Status::corrupt("Could not read the page count of " + path + ": " + e.what());
  }
}

}  // namespace parvello::office

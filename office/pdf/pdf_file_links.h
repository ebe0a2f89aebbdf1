// The links of a PDF that name files, and pointing them at its own pages.
// Internal to office/pdf.
//
// A link names a file when its URI is not a web or mail address (a file URL
// or a path relative to the PDF, as exporters write a document's links to
// its exhibits), or when it launches a file or opens another PDF. Each can
// be pointed at a page of the same PDF (its action becomes a GoTo) or
// removed.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "office/pdf/pdf_assembly.h"

namespace parvello::office {

class FileLinks {
 public:
  // Reads the link annotations of `pdf`; throws OfficeError (naming `path`)
  // when QPDF had to drop an object on the way to a link.
  FileLinks(QPDF& pdf, const std::string& path);

  const std::vector<PdfFileLink>& links() const { return links_; }
  void point_at(int link, QPDFObjectHandle page);
  void remove(int link) { removed_.insert(places_.at(static_cast<std::size_t>(link))); }
  // Takes the removed links out of their pages.
  void apply_removals(QPDF& pdf);

 private:
  std::vector<PdfFileLink> links_;
  std::vector<QPDFObjectHandle> annotations_;
  std::vector<std::pair<int, int>> places_;  // (page, index in its /Annots)
  std::set<std::pair<int, int>> removed_;
};

}  // namespace parvello::office

// The page labels of an assembled PDF: what a viewer's page box shows for
// each page. Internal to office/pdf.
//
// The base's pages keep the labels its PDF had (plain numbers from 1 when it
// had none); every label added here starts a new range at its page.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

#include "office/pdf/pdf_assembly.h"

namespace parvello::office {

class PageLabels {
 public:
  // The labels of the first `base_pages` pages of `pdf`, as it has them.
  PageLabels(QPDF& pdf, int base_pages);

  void add(int page, const PageLabel& label);

  // Sets the catalog's /PageLabels.
  void write(QPDF& pdf) const;

 private:
  void add(int page, QPDFObjectHandle label);
  std::vector<QPDFObjectHandle> numbers_and_labels_;
};

}  // namespace parvello::office

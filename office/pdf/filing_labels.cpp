/*
 * Collects page labels as a flat list of page index and label pairs, the layout of a number tree's
 * /Nums array, and sets it in the catalog at the end. The constructor takes the document's own
 * entries first, and later calls append after them without sorting. A number tree needs ascending
 * keys, so callers must add labels in page order.
 */
#include "office/pdf/filing_labels.h"

#include <qpdf/QPDFPageLabelDocumentHelper.hh>

namespace parvello::office {

namespace {

QPDFObjectHandle decimal_label(const std::string& prefix, long long start) {
  QPDFObjectHandle label = QPDFObjectHandle::parse("<< /S /D >>");
  if (!prefix.empty()) label.replaceKey("/P", QPDFObjectHandle::newUnicodeString(prefix));
  // /St is 1 by default in PDF, so it is written only for another start.
  if (start != 1) label.replaceKey("/St", QPDFObjectHandle::newInteger(start));
  return label;
}

std::size_t decimal_length(long long number) { return std::to_string(number).size(); }

}  // namespace

PageLabels::PageLabels(QPDF& pdf, int document_pages) {
  QPDFPageLabelDocumentHelper labels(pdf);
  if (labels.hasPageLabels() && document_pages > 0) {
    labels.getLabelsForPageRange(0, document_pages - 1, 0, numbers_and_labels_);
  } else {
    // A label tree needs an entry for page 0.
    add(0, decimal_label("", 1));
  }
}

void PageLabels::add_sheet(int page, const std::string& text) {
  QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
  label.replaceKey("/P", QPDFObjectHandle::newUnicodeString(text));
  add(page, label);
}

void PageLabels::add_numbered(int first, const std::string& prefix) { add(first, decimal_label(prefix, 1)); }

void PageLabels::add_bates(int first, int count, const std::string& prefix, long long start, std::size_t digits) {
  // A label range counts up from 1 at the least; where the number grows a
  // digit, the zeros of the prefix shrink and a new range begins.
  for (int i = 0; i < count; ++i) {
    const long long number = start + i;
    const std::size_t length = decimal_length(number);
    // With 6 digits and a start of 98, the first range gets the zeros "0000" and also covers 99;
    // 100 opens a new range with "000".
    const std::string zeros(length < digits ? digits - length : 0, '0');
    // Number 0 becomes fixed text, so 1 must open a range although its length is the same.
    if (number == 0) {
      add_sheet(first + i, prefix + zeros + "0");
    } else if (i == 0 || number == 1 || length != decimal_length(number - 1)) {
      add(first + i, decimal_label(prefix + zeros, number));
    }
  }
}

void PageLabels::add(int page, QPDFObjectHandle label) {
  numbers_and_labels_.push_back(QPDFObjectHandle::newInteger(page));
  numbers_and_labels_.push_back(label);
}

void PageLabels::write(QPDF& pdf) const {
  QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
  tree.replaceKey("/Nums", QPDFObjectHandle::newArray(numbers_and_labels_));
  pdf.getRoot().replaceKey("/PageLabels", pdf.makeIndirectObject(tree));
}

}  // namespace parvello::office

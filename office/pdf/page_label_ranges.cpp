/*
 * Gathers label ranges as one flat list, page index then dictionary, and writes it as the
 * catalog's number tree. The base's ranges go in first, and labels must then be added in ascending
 * page order, since a number tree needs sorted keys and nothing here sorts them.
 */
#include "office/pdf/page_label_ranges.h"

#include <qpdf/QPDFPageLabelDocumentHelper.hh>

namespace parvello::office {

namespace {

QPDFObjectHandle label_dictionary(const PageLabel& label) {
  QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
  // Prefix "Ex. 5-" with first number 1 gives "Ex. 5-1", "Ex. 5-2"; without a first number the
  // prefix stands alone.
  if (!label.prefix.empty()) dictionary.replaceKey("/P", QPDFObjectHandle::newUnicodeString(label.prefix));
  if (label.first_number) {
    dictionary.replaceKey("/S", QPDFObjectHandle::newName("/D"));
    // /St is left out for 1, its default.
    if (*label.first_number != 1) dictionary.replaceKey("/St", QPDFObjectHandle::newInteger(*label.first_number));
  }
  return dictionary;
}

}  // namespace

PageLabels::PageLabels(QPDF& pdf, int base_pages) {
  QPDFPageLabelDocumentHelper labels(pdf);
  if (labels.hasPageLabels() && base_pages > 0) {
    labels.getLabelsForPageRange(0, base_pages - 1, 0, numbers_and_labels_);
  } else {
    add(0, PageLabel{"", 1});
  }
}

void PageLabels::add(int page, const PageLabel& label) { add(page, label_dictionary(label)); }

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

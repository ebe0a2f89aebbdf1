// The page labels of a filing PDF: what a viewer's page box shows for each
// page. Internal to office/pdf.
//
// The document's pages keep the labels its PDF had (plain numbers from 1 when
// it had none); an exhibit's pages read "Ex. 5-1", "Ex. 5-2", ...; a sheet
// added before or for an exhibit reads "Ex. 5"; the pages of a Bates
// production read their Bates numbers ("VORNA_000120", zero-padded as its
// file name spells the first one).
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace parvello::office {

class PageLabels {
 public:
  // The labels of the first `document_pages` pages of `pdf`, as it has them.
  PageLabels(QPDF& pdf, int document_pages);

  // One page labelled `text`.
  void add_sheet(int page, const std::string& text);
  // Pages from `first` on read prefix + 1, prefix + 2, ...
  void add_numbered(int first, const std::string& prefix);
  // `count` pages from `first` read the Bates numbers from `start` on.
  void add_bates(int first, int count, const std::string& prefix, long long start, std::size_t digits);

  // Sets the catalog's /PageLabels.
  void write(QPDF& pdf) const;

 private:
  void add(int page, QPDFObjectHandle label);
  std::vector<QPDFObjectHandle> numbers_and_labels_;
};

}  // namespace parvello::office

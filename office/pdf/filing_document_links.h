// The links of the document's PDF, turned into links within the filing.
// Internal to office/pdf.
//
// The document's PDF holds a link annotation for every link the linker
// wrote, its URI the link's target as a URI reference (or, from Word, a file
// URL or a path relative to the PDF). Each is traced back to the file the
// linker linked; once the exhibits are in the filing, its action becomes a
// GoTo to the cited page (or the exhibit's first page, or the sheet that
// stands for an exhibit left out). Links to the web stay; a link to any
// other file, and any link that launches a file or opens another PDF, is
// removed, so that the filing holds no link to a file outside it.
#pragma once

#include <map>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <string>
#include <vector>

#include "office/pdf/filing_pdf.h"

namespace parvello::office {

// Where an exhibit ended up in the filing.
struct ExhibitPlacement {
  std::vector<QPDFObjectHandle> pages;  // its own pages; empty when it was left out
  QPDFObjectHandle sheet;               // the sheet standing for it when it was left out
};

class DocumentLinks {
 public:
  // Reads the link annotations of the document. Throws OfficeError when QPDF
  // had to drop an object on the way to a link.
  DocumentLinks(QPDF& document, const FilingRequest& request);

  // The exhibit files in the order the document first links to them, read
  // as a reader reads: page by page, top to bottom, left to right.
  std::vector<std::string> cited_files() const;

  // Points every link at its place in the filing and removes the links to
  // outside files; adds what the user should know to `problems`. Returns
  // the number of links that now lead into the filing.
  int relink(const std::map<std::string, ExhibitPlacement>& placements, std::vector<FilingProblem>& problems);

 private:
  struct Site {
    int page = 0;  // the document page, from 0
    int index = 0;  // its place in the page's /Annots
    QPDFObjectHandle annotation;
    double top = 0;  // where the link stands on its page
    double left = 0;
    std::string written;  // the URI or file the link names, as written
    std::string file;     // the exhibit file it names; "" when none
    std::optional<long long> cited_page;
  };

  std::optional<Site> site_of(QPDFObjectHandle annotation) const;
  // Sets the exhibit file (and cited page) that the site's link names.
  void locate(Site& site) const;
  void remove_annotations(const std::set<std::pair<int, int>>& removed);

  QPDF& document_;
  std::string document_folder_;
  std::map<std::string, std::string> file_by_path_;  // a link's target path as written -> file
  std::map<std::string, std::string> file_by_absolute_;  // absolute, normal path -> file
  std::vector<Site> sites_;
};

}  // namespace parvello::office

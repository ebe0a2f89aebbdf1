// The document's links, traced back to the exhibits they name and pointed
// into the filing.
//
// The document's PDF holds a link for every link the linker wrote, its URI
// the link's target as a URI reference (or, from Word, a file URL or a path
// relative to the PDF). Each is traced back to the file the linker linked;
// once the exhibits are in the filing, it goes to the cited page (or the
// exhibit's first page, or the sheet that stands for an exhibit left out).
// A link that names no exhibit of the filing is removed, so that the filing
// holds no link to a file outside it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "filing/filing_pdf.h"
#include "office/pdf/pdf_assembly.h"

namespace parvello::filing {

// Where an exhibit ended up in the filing, pages counted from 0.
struct ExhibitPlacement {
  int first_page = 0;  // its first page, or the sheet standing for it
  int page_count = 0;  // 0 when a sheet stands for it
};

class DocumentLinks {
 public:
  DocumentLinks(const std::vector<office::PdfFileLink>& links, const FilingRequest& request);

  // The exhibit files in the order the document first links to them, read
  // as a reader reads: page by page, top to bottom, left to right.
  std::vector<std::string> linked_files() const;

  // Points every link at its place in the filing and removes the others;
  // adds what the user should know to `problems`. Returns the number of
  // links that now lead into the filing.
  int relink(office::PdfAssembly& filing, const std::map<std::string, ExhibitPlacement>& placements,
             std::vector<FilingProblem>& problems) const;

 private:
  struct Site {
    int link = 0;          // its number in the assembly
    const office::PdfFileLink* found = nullptr;
    std::string file;      // the exhibit file it names; "" when none
    std::optional<long long> cited_page;
  };

  // Sets the exhibit file (and cited page) that the site's link names.
  void locate(Site& site) const;

  std::string document_folder_;
  std::map<std::string, std::string> file_by_path_;      // a link's target path as written -> file
  std::map<std::string, std::string> file_by_absolute_;  // absolute, normal path -> file
  std::vector<Site> sites_;
};

}  // namespace parvello::filing

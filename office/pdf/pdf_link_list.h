// Every link of a PDF as a reader follows it, for checking a file's links.
//
// A link is an annotation with an action or a destination. Four kinds
// matter to a check: a URI (a web address, a file URL or a relative path),
// an internal link to a page of the same file, a link that launches a file,
// and a link to a page of another PDF. Other actions (scripts, named viewer
// commands) lead to no file or page and are not listed.
//
//   read_pdf_links(path)  Result: the page count and the links in page order;
//                         corrupt when the file cannot be read, or when QPDF
//                         had to drop an object on the way to a link (so a
//                         link may be missing)
//   pdf_page_count(path)  Result: the number of pages; corrupt likewise
//   looks_like_pdf(path)  whether the file begins as a PDF does
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office {

enum class PdfLinkKind {
  uri,       // target: the URI as written
  internal,  // target_page: the page it goes to, none when it names no page
  launch,    // target: the file named
  remote,    // target: the PDF named; target_page: its page, when given as a number
};

struct PdfLink {
  int page = 0;  // the page the link is on, from 1
  PdfLinkKind kind = PdfLinkKind::uri;
  std::string target;
  std::optional<long long> target_page;  // from 1
};

struct PdfLinkList {
  long long page_count = 0;
  std::vector<PdfLink> links;
};

Result<PdfLinkList> read_pdf_links(const std::string& path);
Result<long long> pdf_page_count(const std::string& path);

// Whether "%PDF-" stands within the file's first kilobyte, where readers
// look for it (a PDF's header may follow a little junk).
bool looks_like_pdf(const std::string& path);

}  // namespace parvello::office

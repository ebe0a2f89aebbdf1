// The links of an exported PDF: the census that reads them and the rewrite
// that makes them relative.
//
// Word writes every hyperlink of a document into its PDF as a URI action with
// an absolute file URL, and encodes the "#" before a page as "%23":
//   file:///C:/Matter/Exhibits/Ex.%205.pdf%23page=12
// Browsers and PDF viewers then look for a file literally named
// "Ex. 5.pdf#page=12". The rewrite turns every "%23page=" into "#page=" and
// every file URL into a path relative to the PDF's folder, keeping the
// percent-escapes as written:
//   ../Exhibits/Ex.%205.pdf#page=12
//
// Both replacements apply to every string object of the file (not only to link
// actions), and the file is written again through QPDF, so the result is a
// consistent PDF whose cross-reference table matches its objects. Stream data
// (page content, fonts, images, metadata) is never changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "core/link_paths.h"

namespace parvello::office {

struct LinkCensus {
  int link_count = 0;
  bool needs_fix = false;         // some link holds "%23page="
  std::vector<std::string> uris;  // every link target, in page order, as UTF-8
};

// Reads the URI of every link annotation (page /Annots -> /A -> /URI) and
// traces what it finds. The file is closed again before it returns. Throws
// OfficeError when the file is not a PDF QPDF can read, an entry on the way
// to a URI is of an unexpected kind, or QPDF had to drop an object on the way
// (nested too deeply, damaged): a link may have been lost, so no count is given.
LinkCensus census_pdf_links(const std::string& pdf_path);

// One string's replacement: every "%23page=" becomes "#page=", then every file
// URL ("file:///" + path + optional "#page=N") becomes the path relative to
// `pdf_folder` followed by the page fragment. The path ends before the first
// whitespace, ")", ">" or "#"; a URL on another drive stays as it is.
// Under the POSIX flavour the path after "file:///" is taken as absolute.
std::string relative_link_text(std::string_view text, std::string_view pdf_folder,
                               const PathStyle& style);

// Rewrites the PDF at `pdf_path` in place: the new file is written beside it
// and renamed over it, keeping the file's permissions and owner; a file we
// may not write, or whose owner a rewrite would change, is refused. A backup
// at a free name ("<pdf>.backup", else "<pdf>.backup_1", ...) holds the
// original bytes until the new file has been read back, and the trace reports
// what is left. Returns true
// when no "%23page=" is left, or when nothing needed writing ("No changes
// needed": "%23page=" absent and some file URL that cannot be made relative);
// false when some "%23page=" remains or the rewrite failed ("Fix failed: ...",
// the PDF untouched unless the failure came while reading it back). A file in
// which no string changes is not written at all; nor is one whose rewrite
// would change which links it has, as the repair of a damaged file can. Never
// throws.
bool fix_word_pdf_encoding(Env& env, const std::string& pdf_path, const PathStyle& style);
bool fix_word_pdf_encoding(Env& env, const std::string& pdf_path);  // native path style

}  // namespace parvello::office

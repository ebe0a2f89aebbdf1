// After an export: making every link of the PDF point where the document's
// link points.
//
// The PDF exporter does not always carry a link's target over as written.
// LibreOffice, for one, cuts a target at a double quote: a link to
// `Exhibits/Ex. 15 "quoted" copy.pdf` comes out as "copy.pdf", and a page
// link to it as "3". The check reads the URI of every link annotation back,
// compares it with the targets written into the document (path and page,
// the URI's escapes decoded) and rewrites each link that can be traced to
// exactly one target the PDF lost: one whose text is the cut-off end or
// beginning of a target holding a double quote, or the whole target with an
// unescaped "#" or "%". Links to the web and links that resemble no target
// of the document (a link the author made) are left alone.
//
//   repair_pdf_links(env, pdf, targets)
//     Result: what was checked and repaired, and the targets no link of the
//     PDF carries (text the exporter did not show as a link);
//     failed ("Some links of the PDF do not point where the document's links
//     point: ...") listing each link that resembles more than one lost target;
//     corrupt when the links cannot be read; io_error when the repaired file
//     cannot be written. The file is rewritten (atomically) only when a link
//     was repaired.
//   make_pdf_links_right(env, pdf, targets)
//     repair_pdf_links with each repaired link and each missing target
//     traced; ok at once without targets; the repair's failure otherwise.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/env.h"
#include "core/status.h"

namespace parvello::office {

struct LinkRepair {
  int links_checked = 0;  // link annotations with a target of the document, after the repair
  std::vector<std::pair<std::string, std::string>> repaired;  // (as exported, as written now)
  std::vector<std::string> missing;  // document targets that no link of the PDF carries
};

// `document_targets` are the targets as the linker wrote them: a path
// relative to the document, with "#page=N" when a page is named.
Result<LinkRepair> repair_pdf_links(Env& env, const std::string& pdf_path,
                                    const std::vector<std::string>& document_targets);

Status make_pdf_links_right(Env& env, const std::string& pdf_path, const std::vector<std::string>& document_targets);

}  // namespace parvello::office

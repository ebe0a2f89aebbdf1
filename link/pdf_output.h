// The linked document's PDF: exported, its links checked and made right,
// then put in place in one step.
//
// The document is exported to a temporary file beside the chosen path, so
// that its relative links are judged from the folder where the PDF will
// lie. Its links are then read back: page links that an exporter wrote
// with an encoded "#" ("%23page=") are rewritten into relative targets with
// a literal "#page=" (office/pdf/pdf_links.h), and every link is compared
// with the links the document holds, those the exporter cut short being
// repaired (office/pdf/pdf_link_repair.h). Only a PDF whose links are right
// is put at the chosen path; otherwise nothing is, and the reason is said.
//
//   write_linked_pdf(document, links, path, replace, env, outcome)
//     ok once the PDF is in place; otherwise the reason, and the file at
//     `path` (if any) is left as it was
#pragma once

#include <string>

#include "core/env.h"
#include "core/linkable_document.h"
#include "core/run_outcome.h"
#include "link/link_folder.h"

namespace parvello {

[[nodiscard]] Status write_linked_pdf(LinkableDocument& document, LinkFolder& links, const std::string& path,
                                      Replace replace, Env& env, RunOutcome& outcome);

}  // namespace parvello

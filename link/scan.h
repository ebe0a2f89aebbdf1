// The scan: every citation of a document found, resolved, linked where it
// resolves to a file, and recorded.
//
// The scan asks each citation style in force (core/citation_style.h) for
// the citations of each text unit of the document, in reading order, and
// resolves each one. What it links depends on the document:
//   - running text (a Word document): every written citation that names a
//     file gets a link exactly over its text; a citation that a range only
//     implies is recorded as skipped, for it has no text of its own;
//   - a cell (a workbook): the cell is one reference, so the first of its
//     citations that names a file gets a link over the whole cell, and the
//     cell gets one record.
// The link's target is the file's path relative to the chosen document's
// folder (core/link_paths.h: the Word and Excel forms), with "#page=N" when
// a page is known. Every citation found gets a record in the outcome, in
// document order, saying what became of it; a link the document refuses is
// a skipped citation with the document's reason.
//
//   scan_document(document, styles, settings, progress, outcome)
//     the number of links made; fails when the document's text cannot be
//     read or a style cannot resolve (the exhibit folder cannot be listed),
//     and then nothing more is linked.
#pragma once

#include <memory>
#include <vector>

#include "core/citation_style.h"
#include "core/linkable_document.h"
#include "core/run_outcome.h"
#include "link/run_progress.h"

namespace parvello {

[[nodiscard]] Result<int> scan_document(LinkableDocument& document,
                                        std::vector<std::unique_ptr<CitationStyle>>& styles,
                                        const LinkSettings& settings, RunProgress& progress, RunOutcome& outcome);

}  // namespace parvello

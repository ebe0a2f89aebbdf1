// What of a run needs the user's attention: one line per kind of trouble,
// with its count, for the run's completion box and the review window's
// "Needs attention" filter.
//
//   attention_lines(outcome, filing)
//     in this order, each only when its count is not zero: cited exhibits
//     without a file, numbers not in the production, pages not in the
//     record, pages past the end, pages not understood, skipped citations,
//     the filing PDF's problems, each on its own line; then each of the run's
//     warnings as it stands. Empty when nothing needs attention.
//   needs_attention(record)
//     whether a citation is anything but plainly linked: not linked, linked
//     without its page, or linked with a note.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/run_outcome.h"
#include "core/status.h"
#include "filing/filing_pdf.h"

namespace parvello {

std::vector<std::string> attention_lines(const RunOutcome& outcome,
                                         const std::optional<Result<filing::FilingResult>>& filing);

bool needs_attention(const CitationRecord& record);

}  // namespace parvello

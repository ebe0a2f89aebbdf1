// The filing PDF's request for one run: what build_filing_pdf needs, taken
// from the run's outcome, so the command line and the desktop program build
// the same filing from the same run.
//
//   filing_request_for_run(outcome, document, bates_prefix, output)
//     the request: the run's PDF (empty when none was written: the build
//     then fails with its own error), the document's name without its
//     extension as the title, and every citation that names an exhibit:
//     each citation with a file (linked, or skipped, as an exhibit that a
//     range only implies is), with the link written for it, and each
//     exhibit citation whose exhibit has no file. Exhibit order and slip
//     sheets keep their defaults. The record files the run linked are the
//     request's record files, with their pages' record numbers, in record
//     order: by the first record page cited in each (style, volume, page).
#pragma once

#include <string>

#include "core/run_outcome.h"
#include "filing/filing_pdf.h"

namespace parvello::filing {

FilingRequest filing_request_for_run(const RunOutcome& outcome, const std::string& document,
                                     const std::string& bates_prefix, const std::string& output);

}  // namespace parvello::filing

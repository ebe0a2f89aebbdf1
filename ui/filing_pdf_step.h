// The filing PDF's line in a run's summary: with the Step 3 switch "Also
// save one filing PDF (brief + exhibits)" on, the run asks where the filing
// PDF goes once the document's PDF is written (save_choosers.h) and builds
// it with the command line's builder (link/run.h); the summary says how
// that ended.
//
//   filing_pdf_line(filing, pdf_saved)
//     "• Filing PDF saved ({pages} pages, {exhibits} exhibits)", with
//     ", incomplete: {n} problem(s)" before the ")" for a filing with
//     problems, or why none was saved: the document's PDF was not saved, the
//     chooser was cancelled, a file of the run was chosen, the build failed;
//     "" when none was asked for.
#pragma once

#include <optional>

#include <QString>

#include "core/status.h"
#include "filing/filing_pdf.h"

namespace parvello {

QString filing_pdf_line(const std::optional<Result<filing::FilingResult>>& filing, bool pdf_saved);

}  // namespace parvello

// The filing PDF step of a run: with the Step 3 switch "Also save one filing
// PDF (brief + exhibits)" on, a run whose PDF was saved asks where the filing
// PDF goes (by default "{document name} - Filing.pdf" beside the document),
// then has it built from the run's PDF and links, and adds one line to the
// run's summary.
//
// The build is the command line's: the request comes from the run's outcome
// (filing/filing_request.h) and goes to build_filing_pdf, which the
// window holds as a FilingPdfBuilder so tests can stand in for it.
//
//   save_filing_pdf(prompts, progress, run, pdf_saved, builder)
//     the chooser and the build; the summary line, which says why when no
//     filing PDF was saved (no PDF of the document, chooser cancelled, a
//     file of the run chosen, the build failed).
//   filing_pdf_name(document)    "Brief - Filing.pdf" for ".../Brief.docx"
//   filing_pdf_line(result)      the summary line for a build's result
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "core/status.h"
#include "filing/filing_pdf.h"
#include "ui/last_run.h"

namespace parvello {

class UserPrompts;
namespace word {
class ProgressReporter;
}

using FilingPdfBuilder = std::function<Result<filing::FilingResult>(const filing::FilingRequest&)>;

std::string filing_pdf_name(const std::string& document);

// "• Filing PDF saved ({pages} pages, {exhibits} exhibits)", with
// ", incomplete: {n} problem(s)" before the ")" for a filing with problems,
// or "• Filing PDF not saved: {error}".
QString filing_pdf_line(const Result<filing::FilingResult>& built);

// `progress` is hidden while the chooser is open and busy ("Exporting PDF…")
// while the filing PDF is built.
QString save_filing_pdf(UserPrompts& prompts, word::ProgressReporter& progress, const LastRun& run, bool pdf_saved,
                        const FilingPdfBuilder& builder);

}  // namespace parvello

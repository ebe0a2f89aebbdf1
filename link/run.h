// One linking run: the one route by which the command line and the desktop
// program link a document and write what it gives.
//
//   run_linking(request)
//     1. builds the citation styles the settings turn on (style_registry.h)
//        and lists the exhibit folder once: a folder that cannot be read
//        stops the run before anything is linked;
//     2. scans the document (scan.h), every citation recorded;
//     3. asks the OutputChooser where the outputs go (the command line
//        knows already; the desktop program shows its save choosers);
//     4. checks those paths against the chosen document, the files it links
//        to and each other (outputs.h), and with Replace::yes locks them
//        against another run writing them at the same time;
//     5. writes the linked document, its links relative to its own folder;
//     6. writes its PDF (pdf_output.h), and then, once the PDF is written,
//        the filing PDF (asking the OutputChooser for its path, unless the
//        paths named it), checked like the other outputs.
//   The result is the run's outcome (every citation, the outputs written,
//   warnings, and the reason of any failure: the run's own in `status`, the
//   PDF's in `pdf_status`) and, when one was asked for, the filing PDF's.
//   Nothing is written after a failure of steps 1 to 5, and the chosen
//   document is only ever read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/env.h"
#include "core/link_settings.h"
#include "core/linkable_document.h"
#include "core/run_outcome.h"
#include "link/outputs.h"
#include "link/run_progress.h"
#include "filing/filing_pdf.h"

namespace parvello {

class OutputChooser {
 public:
  virtual ~OutputChooser() = default;
  // Where the outputs go, asked once the scan is done; cancelled when the
  // user declines.
  [[nodiscard]] virtual Result<OutputPaths> choose(const RunOutcome& scanned) = 0;
  // Where the filing PDF goes when `choose` named none, asked once the
  // document's PDF is written; none when no filing PDF is wanted, cancelled
  // or refused with the reason.
  [[nodiscard]] virtual Result<std::optional<std::string>> choose_filing(const RunOutcome&) {
    return std::optional<std::string>();
  }
};

using FilingBuilder = std::function<Result<filing::FilingResult>(Env&, const filing::FilingRequest&)>;

// How the filing PDF is put together, when one is asked for.
struct FilingOptions {
  filing::ExhibitOrder order = filing::ExhibitOrder::by_number;
  bool slip_sheets = false;
  std::optional<filing::CourtProfile> court;  // whose caps the filing keeps to
  bool ocr = false;
  bool pdfa = false;
};

struct RunRequest {
  const LinkSettings& settings;
  LinkableDocument& document;
  OutputChooser& outputs;
  Env& env;
  RunProgress& progress;
  FilingOptions filing;
  FilingBuilder build_filing = filing::build_filing_pdf;
};

struct RunResult {
  RunOutcome outcome;
  std::optional<OutputPaths> paths;                     // once chosen
  // When one was asked for: built, or why not (cancelled, refused, failed).
  std::optional<Result<filing::FilingResult>> filing;
};

RunResult run_linking(const RunRequest& request);

}  // namespace parvello

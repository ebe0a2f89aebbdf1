// Linking in the tests: a document's citations scanned as a run scans them
// (the settings checked, the styles in force, page counts read by QPDF),
// and what a written Word document or workbook holds, read back by our own
// Office layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/link_settings.h"
#include "core/linkable_document.h"
#include "core/run_outcome.h"
#include "link/run.h"
#include "link/run_progress.h"
#include "office/files/system_env.h"

namespace parvello::testing {

// Every citation of the scan, its page warnings, and its failure if any.
struct Scan {
  RunOutcome outcome;
  int links = 0;
};

// Fails the test when the settings are refused.
Scan scan(LinkableDocument& document, const LinkOptions& options, Env& env = office::system_env(),
          RunProgress* progress = nullptr);

// The outputs, known before the run, as the command line knows them.
class GivenOutputs : public OutputChooser {
 public:
  explicit GivenOutputs(OutputPaths paths) : paths_(std::move(paths)) {}
  Result<OutputPaths> choose(const RunOutcome&) override { return paths_; }

 private:
  OutputPaths paths_;
};

// One whole run (link/run.h) of `document` with the outputs given; fails
// the test when the settings are refused.
RunResult run(LinkableDocument& document, const LinkOptions& options, const OutputPaths& paths,
              Env& env = office::system_env(), RunProgress* progress = nullptr);

// A link of a Word document as the tests compare it: the text under it,
// its address (escapes decoded) and what follows the "#".
struct Placed {
  std::string anchor;
  std::string address;
  std::string sub_address;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& placed);

// The links of a .docx in story and text order.
std::vector<Placed> links_of_docx(const std::string& path);

// The links of a .docx whose story is "main", "footnotes" or "endnotes".
std::vector<std::string> link_stories_of_docx(const std::string& path);

// The formula of a cell of a workbook's active sheet ("B2"), "=" first, if
// it holds one.
std::optional<std::string> formula_of(const std::string& workbook, const std::string& cell);

}  // namespace parvello::testing

// SaveChoosers: where the window's runs write their outputs, asked through
// the save choosers once the scan is done.
//
// A Word run asks "Save Word Document with Links" (".docx", beside the
// chosen document, "Brief_with_links.docx" or "Brief_with_bates_links.docx")
// and then "Save PDF Export" (beside the Word output, named after it); an
// Excel run asks "Save Excel File with Links" and "Save PDF Export" alike.
// Cancelling either writes nothing. With the filing switch on, once the PDF
// is written, "Save Filing PDF" ("{document name} - Filing.pdf" beside the
// PDF) is asked; a path that is a file of the run is refused. The progress
// display is hidden while a chooser is open.
#pragma once

#include <optional>
#include <string>

#include "core/linkable_document.h"
#include "link/run.h"
#include "ui/progress_display.h"
#include "ui/user_prompts.h"

namespace parvello {

class SaveChoosers : public OutputChooser {
 public:
  SaveChoosers(UserPrompts& prompts, ProgressDisplay& progress, const LinkableDocument& document, LinkMode mode,
               bool filing_wanted);

  Result<OutputPaths> choose(const RunOutcome& scanned) override;
  Result<std::optional<std::string>> choose_filing(const RunOutcome& written) override;

 private:
  std::optional<std::string> ask(const std::string& title, const std::string& extension,
                                 const std::vector<FileFilter>& filters, const std::string& folder,
                                 const std::string& name);

  UserPrompts& prompts_;
  ProgressDisplay& progress_;
  LinkerKind kind_;
  std::string chosen_path_;
  LinkMode mode_;
  bool filing_wanted_;
};

// "Brief - Filing.pdf" for ".../Brief.docx".
std::string filing_pdf_name(const std::string& document);

}  // namespace parvello

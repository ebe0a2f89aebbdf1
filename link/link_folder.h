// The folder a document's relative links resolve against, and moving them
// to another.
//
// The scan writes every link relative to the chosen document's folder, but
// the linked document, and its PDF, may be written to other folders. A
// relative link read from another folder points at nothing, so before each
// output is written every relative link of the document is rewritten
// relative to that output's folder. LinkFolder remembers which folder the
// links resolve against now, so a document may be saved to one folder and
// exported to another in turn.
//
// A target that no relative path reaches from the new folder (another
// drive) is written as an absolute "file:///" address, and the run gets a
// warning saying so.
//
//   LinkFolder(document)            the links resolve against the chosen
//                                   document's folder
//   follow(output_path, outcome)    the links rewritten for `output_path`'s
//                                   folder; fails when the document refuses
//   targets()                       the relative targets the document now
//                                   holds (path, "#" and fragment)
#pragma once

#include <string>
#include <vector>

#include "core/linkable_document.h"
#include "core/run_outcome.h"

namespace parvello {

class LinkFolder {
 public:
  explicit LinkFolder(LinkableDocument& document);

  [[nodiscard]] Status follow(const std::string& output_path, RunOutcome& outcome);
  [[nodiscard]] Result<std::vector<std::string>> targets();

 private:
  LinkableDocument& document_;
  std::string folder_;
};

}  // namespace parvello

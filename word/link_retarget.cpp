// Re-targeting the links of the open document to the folder it is saved in.
//
// The scan writes every link relative to the chosen document's folder, but
// the user may save the linked document, and its PDF, somewhere else. A
// relative link read from another folder points at nothing, so before each
// output is written every relative link of the document (the scan's and any
// the author made) is rewritten relative to that output's folder. The
// linker remembers which folder the links are relative to now, so the
// document may be saved to one folder and exported to another in turn.
//
// A target that no relative path reaches from the new folder (another
// drive) is written as an absolute "file:///" address and reported as a
// warning of the run.
#include "core/link_paths.h"
#include "core/link_targets.h"
#include "core/text.h"
#include "core/trace.h"
#include "word/word_linker.h"

namespace parvello {

namespace {

std::string file_url(const std::string& absolute) {
  std::string path = replace_all(absolute, "\\", "/");
  return "file://" + std::string(path.front() == '/' ? "" : "/") + path;
}

}  // namespace

Status WordAutoLinkerCOM::retarget_links(const std::string& output_path) {
  if (!doc_) return Status::invalid_argument("No document is open");
  const PathStyle style = native_path_style();
  const std::string folder = folder_of(absolute_path(output_path, style), style.flavour);
  if (!links_folder_ || absolute_path(*links_folder_, style) == absolute_path(folder, style)) {
    links_folder_ = folder;
    return Status();
  }
  trace("  Re-targeting links from " + *links_folder_ + " to " + folder);
  try {
    // Every address is read before any is written: two links may share one
    // target, which must move only once.
    std::vector<std::unique_ptr<word::Hyperlink>> links = doc_->every_hyperlink();
    std::vector<std::string> addresses;
    for (auto& link : links) addresses.push_back(link->address());
    int moved = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
      if (!is_relative_link(addresses[i], style.flavour)) continue;
      const std::string path = percent_decoded(addresses[i]);
      std::optional<std::string> rebased = rebase_link_path(path, *links_folder_, folder, style);
      if (!rebased) {
        const std::string absolute = absolute_path(*links_folder_ + "/" + path, style);
        outcome_.warnings.push_back("The link to " + absolute + " cannot be relative to " + folder +
                                    " (another drive); it was written as an absolute address");
        rebased = file_url(absolute);
      }
      links[i]->set_address(*rebased);
      ++moved;
    }
    trace("  ✓ " + std::to_string(moved) + " links now relative to " + folder);
  } catch (const std::exception& e) {
    return Status::failed(std::string("Could not re-target the links to ") + folder + ": " + e.what());
  }
  links_folder_ = folder;
  return Status();
}

}  // namespace parvello

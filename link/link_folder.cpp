/*
 * Keeps a document's relative links valid while it is written to one folder after another. The
 * folder the links resolve against starts as the chosen document's; follow() rewrites the links
 * for the next output and then records that output's folder. It must therefore run before each
 * save or export, and targets() reflects the last rewrite.
 */
#include "link/link_folder.h"

#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

std::string file_url(const std::string& absolute) {
  const std::string path = replace_all(absolute, "\\", "/");
  return "file://" + std::string(path.front() == '/' ? "" : "/") + path;
}

}  // namespace

LinkFolder::LinkFolder(LinkableDocument& document)
    : document_(document),
      folder_(folder_of(absolute_path(document.chosen_path(), native_path_style()), native_path_style().flavour)) {}

Status LinkFolder::follow(const std::string& output_path, RunOutcome& outcome) {
  const PathStyle style = native_path_style();
  const std::string folder = folder_of(absolute_path(output_path, style), style.flavour);
  if (absolute_path(folder_, style) == absolute_path(folder, style)) return Status();
  trace("  Re-targeting links from " + folder_ + " to " + folder);
  Result<std::vector<DocumentLink>> links = document_.links();
  if (!links.ok()) return links.status().with_context("Could not re-target the links to " + folder);
  int moved = 0;
  for (const DocumentLink& link : *links) {
    // A link that is not relative does not depend on the document's folder, so it stays as it is.
    if (!is_relative_link(link.path, style.flavour)) continue;
    std::optional<std::string> rebased = rebase_link_path(link.path, folder_, folder, style);
    if (!rebased) {
      const std::string absolute = absolute_path(folder_ + "/" + link.path, style);
      outcome.warnings.push_back("The link to " + absolute + " cannot be relative to " + folder +
                                 " (another drive); it was written as an absolute address");
      rebased = file_url(absolute);
    }
    if (Status moved_link = document_.set_link_path(link.id, *rebased); !moved_link.ok()) {
      return moved_link.with_context("Could not re-target the links to " + folder);
    }
    ++moved;
  }
  trace("  ✓ " + std::to_string(moved) + " links now relative to " + folder);
  // The next call rebases from here. Without this, an export after a save to another folder would
  // resolve the links against the wrong folder.
  folder_ = folder;
  return Status();
}

Result<std::vector<std::string>> LinkFolder::targets() {
  Result<std::vector<DocumentLink>> links = document_.links();
  if (!links.ok()) return links.status();
  std::vector<std::string> targets;
  for (const DocumentLink& link : *links) {
    if (!is_relative_link(link.path, native_path_style().flavour)) continue;
    targets.push_back(link.fragment ? link.path + "#" + *link.fragment : link.path);
  }
  return targets;
}

}  // namespace parvello

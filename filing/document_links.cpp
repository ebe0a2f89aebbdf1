/*
 * Matches the links found in the document's PDF to the files its citations name, then moves each
 * link to that file's pages in the filing or removes it. The constructor builds two lookups from
 * the citations, by target path as written and by absolute path, and resolves each link once into
 * a Site. Both linked_files and relink work from those Sites, so the first can help order the
 * exhibits before the placements that the second needs are known. An unmatched link keeps an empty
 * file name, which linked_files skips and relink removes.
 */
#include "filing/document_links.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "core/link_targets.h"

namespace fs = std::filesystem;

namespace parvello::filing {

namespace {

constexpr std::string_view kFileScheme = "file://";

std::string normal_path(const fs::path& path) { return path.lexically_normal().string(); }

}  // namespace

DocumentLinks::DocumentLinks(const std::vector<office::PdfFileLink>& links, const FilingRequest& request)
    : document_folder_(fs::absolute(request.document_pdf).parent_path().string()) {
  for (const FilingCitation& citation : request.citations) {
    if (citation.target.empty() || citation.file.empty()) continue;
    // emplace keeps the first entry, so when two citations share a target path the earlier one's
    // file wins.
    file_by_path_.emplace(split_link_target(citation.target).path, citation.file);
    // A relative file is completed from the current working directory, and normalising works on
    // the text alone: symbolic links are not resolved.
    file_by_absolute_.emplace(normal_path(fs::absolute(citation.file)), citation.file);
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    Site site;
    site.link = static_cast<int>(i);
    // This points into the caller's vector, which must stay alive and unchanged as long as this
    // object is used.
    site.found = &links[i];
    locate(site);
    sites_.push_back(std::move(site));
  }
}

std::vector<std::string> DocumentLinks::linked_files() const {
  // Exporters write a page's annotations in no particular order (LibreOffice
  // writes them last first).
  std::vector<const Site*> in_reading_order;
  for (const Site& site : sites_) in_reading_order.push_back(&site);
  std::stable_sort(in_reading_order.begin(), in_reading_order.end(), [](const Site* a, const Site* b) {
    // The top is negated so that a larger value sorts first: on one page, a link at top 700 comes
    // before one at 300.
    return std::tuple(a->found->page, -a->found->top, a->found->left) <
           std::tuple(b->found->page, -b->found->top, b->found->left);
  });
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const Site* site : in_reading_order) {
    if (!site->file.empty() && seen.insert(site->file).second) files.push_back(site->file);
  }
  return files;
}

void DocumentLinks::locate(Site& site) const {
  const std::string& written = site.found->written;
  if (uri_scheme(written) == "file") {
    const LinkTarget target = followed_uri_target(std::string_view(written).substr(kFileScheme.size()));
    auto found = file_by_absolute_.find(normal_path(target.path));
    if (found != file_by_absolute_.end()) {
      site.file = found->second;
      site.cited_page = target.page;
    }
    // A file URL stops here even when nothing matched; it is not tried as a relative path.
    return;
  }
  // As the linker wrote it; else relative to the PDF's folder; else with a
  // "#" or "%" of the file name left unescaped.
  const LinkTarget followed = followed_uri_target(written);
  if (auto found = file_by_path_.find(followed.path); found != file_by_path_.end()) {
    site.file = found->second;
    site.cited_page = followed.page;
    return;
  }
  // Joining drops the folder when the followed path is itself absolute, so that form matches here
  // too. With the folder /case, "a/../Ex. 5.pdf" becomes /case/Ex. 5.pdf.
  auto absolute = file_by_absolute_.find(normal_path(fs::path(document_folder_) / followed.path));
  if (absolute != file_by_absolute_.end()) {
    site.file = absolute->second;
    site.cited_page = followed.page;
    return;
  }
  const LinkTarget raw = split_link_target(percent_decoded(written));
  if (auto found = file_by_path_.find(raw.path); found != file_by_path_.end()) {
    site.file = found->second;
    site.cited_page = raw.page;
  }
}

int DocumentLinks::relink(office::PdfAssembly& filing, const std::map<std::string, ExhibitPlacement>& placements,
                          std::vector<FilingProblem>& problems) const {
  // Keyed by file and message together, so ten links with the same fault add one problem.
  std::set<std::string> reported;
  auto report = [&](const std::string& file, const std::string& message) {
    if (reported.insert(file + "\n" + message).second) problems.push_back({file, message});
  };
  int made = 0;
  for (const Site& site : sites_) {
    auto placement = placements.find(site.file);
    if (site.file.empty() || placement == placements.end()) {
      filing.remove_link(site.link);
      const std::string& written = site.found->written;
      report(written, "A link to '" + written + "' names no exhibit of the filing; it was removed");
      continue;
    }
    const ExhibitPlacement& place = placement->second;
    int target = place.first_page;
    // A sheet standing for an exhibit has a page count of 0, so its links go to the sheet and the
    // cited page is not checked.
    if (site.cited_page && place.page_count > 0) {
      if (*site.cited_page >= 1 && *site.cited_page <= place.page_count) {
        // Cited pages count from 1 and placements from 0: page 3 of an exhibit that starts at 10
        // is 12.
        target += static_cast<int>(*site.cited_page - 1);
      } else {
        report(site.file, "Page " + std::to_string(*site.cited_page) + " is cited, but the file has " +
                              std::to_string(place.page_count) + " pages; the link goes to its first page");
      }
    }
    filing.point_link_at(site.link, target);
    ++made;
  }
  return made;
}

}  // namespace parvello::filing

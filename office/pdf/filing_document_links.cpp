/*
 * Finds the links in a document's PDF that go to files, and points them at the pages where those
 * files were placed in the filing. The constructor builds two lookup tables from the request, then
 * records a site for each such link: its page, its index in /Annots, its position and the file it
 * names, if known. cited_files lists those files in reading order, and relink rewrites or removes
 * the links. The recorded numbers hold only while no page is put in front of the document's pages
 * and no /Annots array changes, so relink removes annotations last.
 */
#include "office/pdf/filing_document_links.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "core/link_targets.h"
#include "office/pdf/pdf_destinations.h"
#include "office/pdf/qpdf_files.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

constexpr std::string_view kFileScheme = "file://";

// Works on the text alone and does not resolve symbolic links: a/./b/../c.pdf becomes a/c.pdf.
// Keys and lookups must both pass through it to match.
std::string normal_path(const fs::path& path) { return path.lexically_normal().string(); }

QPDFObjectHandle go_to(QPDFObjectHandle page) {
  QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /GoTo >>");
  action.replaceKey("/D", destination_to(page));
  return action;
}

}  // namespace

DocumentLinks::DocumentLinks(QPDF& document, const FilingRequest& request)
    : document_(document), document_folder_(fs::absolute(request.document_pdf).parent_path().string()) {
  // The tables must be filled before the pages are walked, because site_of looks files up in them.
  for (const FilingLink& link : request.links) {
    file_by_path_.emplace(split_link_target(link.target).path, link.file);
    file_by_absolute_.emplace(normal_path(fs::absolute(link.file)), link.file);
  }
  std::vector<QPDFObjectHandle> pages = document.getAllPages();
  document.getWarnings();  // page-tree repairs hide no link
  for (std::size_t page = 0; page < pages.size(); ++page) {
    QPDFObjectHandle annots = pages[page].getKey("/Annots");
    const int count = annots.isArray() ? annots.getArrayNItems() : 0;
    for (int index = 0; index < count; ++index) {
      if (auto site = site_of(annots.getArrayItem(index))) {
        site->page = static_cast<int>(page);
        // Counts all annotations, links or not, since remove_annotations compares it with
        // positions in the same array.
        site->index = index;
        sites_.push_back(std::move(*site));
      }
    }
    throw_on_new_warnings(document, "Could not read the links of the document's PDF " + request.document_pdf +
                                        " (page " + std::to_string(page + 1) + ")");
  }
}

std::vector<std::string> DocumentLinks::cited_files() const {
  // Exporters write a page's annotations in no particular order (LibreOffice
  // writes them last first).
  std::vector<const Site*> in_reading_order;
  for (const Site& site : sites_) in_reading_order.push_back(&site);
  std::stable_sort(in_reading_order.begin(), in_reading_order.end(), [](const Site* a, const Site* b) {
    // PDF heights grow upwards, so top is negated: links at 700 and 650 on one page compare as
    // -700 and -650, and the higher comes first.
    return std::tuple(a->page, -a->top, a->left) < std::tuple(b->page, -b->top, b->left);
  });
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const Site* site : in_reading_order) {
    // The first citation of a file sets its place; links that matched no file are passed over.
    if (!site->file.empty() && seen.insert(site->file).second) files.push_back(site->file);
  }
  return files;
}

std::optional<DocumentLinks::Site> DocumentLinks::site_of(QPDFObjectHandle annotation) const {
  if (!annotation.isDictionary()) return std::nullopt;
  QPDFObjectHandle action = annotation.getKey("/A");
  if (!action.isDictionary()) return std::nullopt;
  QPDFObjectHandle type = action.getKey("/S");
  Site site;
  site.annotation = annotation;
  if (QPDFObjectHandle rect = annotation.getKey("/Rect"); rect.isRectangle()) {
    const QPDFObjectHandle::Rectangle box = rect.getArrayAsRectangle();
    site.top = std::max(box.lly, box.ury);
    site.left = std::min(box.llx, box.urx);
  }
  if (type.isNameAndEquals("/URI") && action.getKey("/URI").isString()) {
    site.written = action.getKey("/URI").getUTF8Value();
    const std::string scheme = uri_scheme(site.written);
    if (!scheme.empty() && scheme != "file") return std::nullopt;  // the web, mail: not a file
    locate(site);
  } else if (type.isNameAndEquals("/Launch") || type.isNameAndEquals("/GoToR") || type.isNameAndEquals("/GoToE")) {
    site.written = file_named_by(action.getKey("/F"));
    locate(site);
  } else {
    return std::nullopt;
  }
  // A site is returned even when no file matched, so that relink can report and remove the link.
  return site;
}

void DocumentLinks::locate(Site& site) const {
  const std::string& written = site.written;
  const std::string scheme = uri_scheme(written);
  if (scheme == "file") {
    const LinkTarget target = followed_uri_target(std::string_view(written).substr(kFileScheme.size()));
    auto found = file_by_absolute_.find(normal_path(target.path));
    if (found != file_by_absolute_.end()) {
      site.file = found->second;
      site.cited_page = target.page;
    }
    // A file URL is matched by absolute path alone; the lookups below are not tried for it.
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
  // From /work/filing, ../exhibits/a.pdf becomes /work/exhibits/a.pdf. An absolute path replaces
  // the folder when joined, so it is looked up as it stands.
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

int DocumentLinks::relink(const std::map<std::string, ExhibitPlacement>& placements,
                          std::vector<FilingProblem>& problems) {
  std::set<std::pair<int, int>> removed;
  std::set<std::string> reported;
  auto report = [&](const std::string& file, const std::string& message) {
    // Several links with the same trouble give one problem, though each of them is still handled.
    if (reported.insert(file + "\n" + message).second) problems.push_back({file, message});
  };
  int made = 0;
  for (const Site& site : sites_) {
    auto placement = placements.find(site.file);
    if (site.file.empty() || placement == placements.end()) {
      removed.emplace(site.page, site.index);
      report(site.written, "A link to '" + site.written + "' names no exhibit of the filing; it was removed");
      continue;
    }
    const std::vector<QPDFObjectHandle>& pages = placement->second.pages;
    // A file placed without pages is reached through its sheet, and a cited page is then ignored
    // without a report.
    QPDFObjectHandle target = pages.empty() ? placement->second.sheet : pages.front();
    if (site.cited_page && !pages.empty()) {
      // Cited pages count from 1: page 3 of 5 is pages[2], while page 9 falls back to the first
      // page and is reported.
      if (*site.cited_page >= 1 && *site.cited_page <= static_cast<long long>(pages.size())) {
        target = pages[static_cast<std::size_t>(*site.cited_page - 1)];
      } else {
        report(site.file, "Page " + std::to_string(*site.cited_page) + " is cited, but the file has " +
                              std::to_string(pages.size()) + " pages; the link goes to its first page");
      }
    }
    QPDFObjectHandle annotation = site.annotation;
    // A link annotation may hold /Dest or /A but not both.
    annotation.removeKey("/Dest");
    annotation.replaceKey("/A", go_to(target));
    ++made;
  }
  remove_annotations(removed);
  return made;
}

void DocumentLinks::remove_annotations(const std::set<std::pair<int, int>>& removed) {
  if (removed.empty()) return;
  std::vector<QPDFObjectHandle> pages = document_.getAllPages();
  for (std::size_t page = 0; page < pages.size(); ++page) {
    // The set is sorted by page, then index, so this finds the first removal on this page or a
    // later one. With (0,2) and (2,1) in the set, page 1 gets (2,1) and is skipped.
    auto first = removed.lower_bound({static_cast<int>(page), 0});
    if (first == removed.end() || first->first != static_cast<int>(page)) continue;
    QPDFObjectHandle annots = pages[page].getKey("/Annots");
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    for (int index = 0; index < annots.getArrayNItems(); ++index) {
      if (!removed.count({static_cast<int>(page), index})) kept.appendItem(annots.getArrayItem(index));
    }
    pages[page].replaceKey("/Annots", kept);
  }
}

}  // namespace parvello::office

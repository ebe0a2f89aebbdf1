/*
 * Collects the links of a PDF that name files, then redirects or removes them. The constructor
 * fills links_, annotations_ and places_ in step, so one index picks the same link in all three.
 * point_at() edits its annotation at once, while remove() only notes a place for apply_removals()
 * to act on. Places count from the pages and arrays as first read, so call remove() before
 * apply_removals() and keep those pages at their indexes until then.
 */
#include "office/pdf/pdf_file_links.h"

#include <algorithm>
#include <optional>

#include "core/link_targets.h"
#include "office/pdf/pdf_destinations.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

namespace {

// The file a link annotation names, or none.
std::optional<PdfFileLink> file_link_of(QPDFObjectHandle annotation) {
  if (!annotation.isDictionary()) return std::nullopt;
  QPDFObjectHandle action = annotation.getKey("/A");
  if (!action.isDictionary()) return std::nullopt;
  QPDFObjectHandle type = action.getKey("/S");
  PdfFileLink link;
  if (type.isNameAndEquals("/URI") && action.getKey("/URI").isString()) {
    link.written = action.getKey("/URI").getUTF8Value();
    const std::string scheme = uri_scheme(link.written);
    if (!scheme.empty() && scheme != "file") return std::nullopt;  // the web, mail: not a file
  } else if (type.isNameAndEquals("/Launch") || type.isNameAndEquals("/GoToR") || type.isNameAndEquals("/GoToE")) {
    link.written = file_named_by(action.getKey("/F"));
  } else {
    return std::nullopt;
  }
  // The two corners may come in either order: [10 700 200 680] gives top 700 and left 10. A link
  // without a usable rectangle is still listed, at the default position.
  if (QPDFObjectHandle rect = annotation.getKey("/Rect"); rect.isRectangle()) {
    const QPDFObjectHandle::Rectangle box = rect.getArrayAsRectangle();
    link.top = std::max(box.lly, box.ury);
    link.left = std::min(box.llx, box.urx);
  }
  return link;
}

}  // namespace

FileLinks::FileLinks(QPDF& pdf, const std::string& path) {
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  pdf.getWarnings();  // page-tree repairs hide no link
  for (std::size_t page = 0; page < pages.size(); ++page) {
    QPDFObjectHandle annots = pages[page].getKey("/Annots");
    const int count = annots.isArray() ? annots.getArrayNItems() : 0;
    for (int index = 0; index < count; ++index) {
      QPDFObjectHandle annotation = annots.getArrayItem(index);
      if (auto link = file_link_of(annotation)) {
        link->page = static_cast<int>(page);
        links_.push_back(std::move(*link));
        annotations_.push_back(annotation);
        places_.emplace_back(static_cast<int>(page), index);
      }
    }
    throw_on_new_warnings(pdf, "Could not read the links of PDF " + path + " (page " + std::to_string(page + 1) + ")");
  }
}

void FileLinks::point_at(int link, QPDFObjectHandle page) {
  // A new action is built because other annotations may share the old one; /Dest goes because an
  // annotation may not carry both it and /A.
  QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /GoTo >>");
  action.replaceKey("/D", destination_to(page));
  QPDFObjectHandle annotation = annotations_.at(static_cast<std::size_t>(link));
  annotation.removeKey("/Dest");
  annotation.replaceKey("/A", action);
}

void FileLinks::apply_removals(QPDF& pdf) {
  if (removed_.empty()) return;
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  for (std::size_t page = 0; page < pages.size(); ++page) {
    // Pairs sort by page, then index. With (0, 2) and (3, 1) noted, page 1 finds (3, 1), which is
    // another page's, and is skipped.
    auto first = removed_.lower_bound({static_cast<int>(page), 0});
    if (first == removed_.end() || first->first != static_cast<int>(page)) continue;
    QPDFObjectHandle annots = pages[page].getKey("/Annots");
    // Copying what stays keeps index true to the noted places; erasing in place would shift the
    // entries after each removal.
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    for (int index = 0; index < annots.getArrayNItems(); ++index) {
      if (!removed_.count({static_cast<int>(page), index})) kept.appendItem(annots.getArrayItem(index));
    }
    pages[page].replaceKey("/Annots", kept);
  }
  removed_.clear();
}

}  // namespace parvello::office

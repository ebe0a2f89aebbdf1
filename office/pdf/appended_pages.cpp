#include "office/pdf/appended_pages.h"

#include "core/link_targets.h"
#include "office/pdf/active_content_removal.h"
#include "office/pdf/pdf_destinations.h"
#include "office/pdf/pdf_outline.h"

namespace parvello::office {

namespace {

// What becomes of one of the source's annotations in the target.
enum class Fate { keep, drop, drop_outside_link };

// Actions that open a file or another document.
bool leads_outside(QPDFObjectHandle action) {
  QPDFObjectHandle type = action.getKey("/S");
  if (type.isNameAndEquals("/URI")) {
    QPDFObjectHandle uri = action.getKey("/URI");
    return !uri.isString() || !is_web_link(uri.getUTF8Value());
  }
  return type.isNameAndEquals("/Launch") || type.isNameAndEquals("/GoToR") || type.isNameAndEquals("/GoToE");
}

class AnnotationMover {
 public:
  AnnotationMover(QPDF& source, const std::vector<QPDFObjectHandle>& copies)
      : pages_(source), names_(source), copies_(copies) {}

  // `copy` is the target's copy of `original`; a link within the source is
  // pointed at the target's page.
  Fate move(QPDFObjectHandle original, QPDFObjectHandle copy) const {
    if (!original.isDictionary() || !copy.isDictionary()) return Fate::drop;
    QPDFObjectHandle dest = link_destination(original);
    if (!dest.isNull()) {
      QPDFObjectHandle explicit_dest = explicit_destination(names_, dest);
      auto target = destination_page(pages_, explicit_dest);
      if (!target) return Fate::drop;
      copy.removeKey("/A");
      copy.replaceKey("/Dest", destination_to(copies_[static_cast<std::size_t>(*target)], explicit_dest));
      return Fate::keep;
    }
    QPDFObjectHandle action = original.getKey("/A");
    if (action.isDictionary() && leads_outside(action)) return Fate::drop_outside_link;
    return Fate::keep;
  }

 private:
  PageNumbers pages_;
  NamedDestinations names_;
  const std::vector<QPDFObjectHandle>& copies_;
};

// Moves the annotations of one page (`page`, from 1) that stay once their
// active content is gone; returns the outside links removed.
int move_annotations(const AnnotationMover& mover, QPDFObjectHandle original_page, QPDFObjectHandle page_copy,
                     int page, std::vector<ActiveContent>& removed) {
  QPDFObjectHandle originals = original_page.getKey("/Annots");
  QPDFObjectHandle copies = page_copy.getKey("/Annots");
  // The copy of an array holds the copies of its items, in order.
  if (!originals.isArray() || !copies.isArray() || originals.getArrayNItems() != copies.getArrayNItems()) return 0;
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  int outside = 0;
  for (int i = 0; i < originals.getArrayNItems(); ++i) {
    QPDFObjectHandle copy = copies.getArrayItem(i);
    if (!remove_annotation_active_content(copy, page, removed)) continue;
    const Fate fate = mover.move(originals.getArrayItem(i), copy);
    if (fate == Fate::keep) {
      if (copy.isDictionary()) copy.removeKey("/StructParent");
      kept.appendItem(copy);
    }
    if (fate == Fate::drop_outside_link) ++outside;
  }
  page_copy.replaceKey("/Annots", kept);
  return outside;
}

}  // namespace

AppendedPages append_pages(QPDF& target, QPDF& source) {
  const std::vector<QPDFObjectHandle> originals = source.getAllPages();
  const int first_page = static_cast<int>(target.getAllPages().size());
  AppendedPages appended;
  appended.pages.reserve(originals.size());
  try {
    for (const QPDFObjectHandle& page : originals) {
      target.addPage(page, false);  // copies the page from the source
      QPDFObjectHandle copy = target.getAllPages().back();
      // Its place in the source's structure tree, which stays behind, would
      // be read as a place in the target's.
      copy.removeKey("/StructParents");
      appended.pages.push_back(copy);
    }
  } catch (...) {
    // A page that cannot be copied leaves none of the source behind.
    for (QPDFObjectHandle& page : appended.pages) target.removePage(page);
    throw;
  }
  const AnnotationMover mover(source, appended.pages);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const int page = static_cast<int>(i) + 1;
    appended.outside_links_removed +=
        move_annotations(mover, originals[i], appended.pages[i], page, appended.active_content_removed);
    // The page's own actions; its annotations are clean by now.
    for (ActiveContent& removed : remove_page_active_content(appended.pages[i], page)) {
      appended.active_content_removed.push_back(std::move(removed));
    }
  }
  appended.outline = read_outline(source, first_page);
  return appended;
}

}  // namespace parvello::office

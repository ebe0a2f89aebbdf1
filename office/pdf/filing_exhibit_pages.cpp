#include "office/pdf/filing_exhibit_pages.h"

#include "core/link_targets.h"
#include "office/pdf/pdf_destinations.h"

namespace parvello::office {

namespace {

// What becomes of one of the exhibit's annotations in the filing.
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
  AnnotationMover(QPDF& exhibit, const std::vector<QPDFObjectHandle>& filing_pages)
      : pages_(exhibit), names_(exhibit), filing_pages_(filing_pages) {}

  // `copy` is the filing's copy of `original`; a link within the exhibit
  // is pointed at the filing's page.
  Fate move(QPDFObjectHandle original, QPDFObjectHandle copy) const {
    if (!original.isDictionary() || !copy.isDictionary()) return Fate::drop;
    QPDFObjectHandle dest = link_destination(original);
    if (!dest.isNull()) {
      QPDFObjectHandle explicit_dest = explicit_destination(names_, dest);
      auto page = destination_page(pages_, explicit_dest);
      if (!page) return Fate::drop;
      copy.removeKey("/A");
      copy.replaceKey("/Dest", destination_to(filing_pages_[static_cast<std::size_t>(*page)], explicit_dest));
      return Fate::keep;
    }
    QPDFObjectHandle action = original.getKey("/A");
    if (action.isDictionary() && leads_outside(action)) return Fate::drop_outside_link;
    return Fate::keep;
  }

 private:
  PageNumbers pages_;
  NamedDestinations names_;
  const std::vector<QPDFObjectHandle>& filing_pages_;
};

// Moves the annotations of one page; returns the outside links removed.
int move_annotations(const AnnotationMover& mover, QPDFObjectHandle original_page, QPDFObjectHandle filing_page) {
  QPDFObjectHandle originals = original_page.getKey("/Annots");
  QPDFObjectHandle copies = filing_page.getKey("/Annots");
  // The copy of an array holds the copies of its items, in order.
  if (!originals.isArray() || !copies.isArray() || originals.getArrayNItems() != copies.getArrayNItems()) return 0;
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  int removed = 0;
  for (int i = 0; i < originals.getArrayNItems(); ++i) {
    QPDFObjectHandle copy = copies.getArrayItem(i);
    const Fate fate = mover.move(originals.getArrayItem(i), copy);
    if (fate == Fate::keep) {
      if (copy.isDictionary()) copy.removeKey("/StructParent");
      kept.appendItem(copy);
    }
    if (fate == Fate::drop_outside_link) ++removed;
  }
  filing_page.replaceKey("/Annots", kept);
  return removed;
}

}  // namespace

AppendedExhibit append_exhibit(QPDF& filing, QPDF& exhibit) {
  const std::vector<QPDFObjectHandle> originals = exhibit.getAllPages();
  AppendedExhibit appended;
  appended.pages.reserve(originals.size());
  try {
    for (const QPDFObjectHandle& page : originals) {
      filing.addPage(page, false);  // copies the page from the exhibit
      QPDFObjectHandle copy = filing.getAllPages().back();
      // Its place in the exhibit's structure tree, which stays behind, would
      // be read as a place in the document's.
      copy.removeKey("/StructParents");
      appended.pages.push_back(copy);
    }
  } catch (...) {
    // A page that cannot be copied leaves none of the exhibit behind.
    for (QPDFObjectHandle& page : appended.pages) filing.removePage(page);
    throw;
  }
  const AnnotationMover mover(exhibit, appended.pages);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    appended.outside_links_removed += move_annotations(mover, originals[i], appended.pages[i]);
  }
  appended.outline = read_outline(exhibit, [&](int page) { return appended.pages[static_cast<std::size_t>(page)]; });
  return appended;
}

}  // namespace parvello::office

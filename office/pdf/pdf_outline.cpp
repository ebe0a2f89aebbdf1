/*
 * Turns a PDF's outline dictionaries into a tree of PdfBookmark values, and such a tree back into
 * dictionaries. Reading reduces each target to a page number and a view kept as text, so a
 * bookmark carries no object handle of its source into another document. Writing parses that text
 * again and puts the target page's handle in front of it. Reading keeps its own stack of levels,
 * while writing recurses as deep as the bookmarks nest.
 */
#include "office/pdf/pdf_outline.h"

#include <set>

#include "office/pdf/pdf_destinations.h"

namespace parvello::office {

namespace {

std::string title_of(QPDFObjectHandle item) {
  QPDFObjectHandle title = item.getKey("/Title");
  return title.isString() ? title.getUTF8Value() : "";
}

// The view of a destination array after its page, as PDF text: numbers,
// names and null, nothing else.
std::string view_of(QPDFObjectHandle dest) {
  // Element 0 is the page, so "[page /XYZ 0 792 null]" gives "/XYZ 0 792 null". One element of
  // another kind discards the whole view for "/Fit".
  std::string view;
  for (int i = 1; i < dest.getArrayNItems(); ++i) {
    QPDFObjectHandle item = dest.getArrayItem(i);
    if (!item.isNumber() && !item.isName() && !item.isNull()) return "/Fit";
    view += (view.empty() ? "" : " ") + item.unparse();
  }
  return view.empty() ? "/Fit" : view;
}

class OutlineReader {
 public:
  OutlineReader(QPDF& source, int first_page) : pages_(source), names_(source), first_page_(first_page) {}

  PdfOutline read(QPDFObjectHandle outlines);

 private:
  // One level of the walk: the next item of a chain, and where it goes.
  struct Level {
    QPDFObjectHandle next;
    std::vector<PdfBookmark>* items;
    int depth;
  };
  enum Cut { kLoop, kDepth, kCount, kCuts };

  PdfBookmark bookmark_of(QPDFObjectHandle item) const;
  // Records the first cut of each kind only, so a file with thousands of loops still adds a single
  // description for them.
  void cut(Cut why, const std::string& description) {
    if (cut_[why]) return;
    cut_[why] = true;
    outline_.cuts.push_back(description);
  }

  PageNumbers pages_;
  NamedDestinations names_;
  int first_page_;
  PdfOutline outline_;
  bool cut_[kCuts] = {};
};

// Walks depth first and may run once per reader, since it moves the result out at the end.
PdfOutline OutlineReader::read(QPDFObjectHandle outlines) {
  std::set<QPDFObjGen> seen;
  std::size_t count = 0;
  std::string last_title;
  std::vector<Level> levels = {{outlines.getKey("/First"), &outline_.top, 1}};
  while (!levels.empty()) {
    QPDFObjectHandle item = levels.back().next;
    if (!item.isDictionary()) {
      levels.pop_back();
      continue;
    }
    // `seen` covers the whole tree, so an item reached from two parents also counts as a loop.
    // Direct objects have no object number of their own to remember and are limited by the count
    // and depth instead.
    if (item.isIndirect() && !seen.insert(item.getObjGen()).second) {
      cut(kLoop, "its bookmarks loop back to '" + title_of(item) + "'; the bookmarks read before were kept");
      levels.pop_back();
      continue;
    }
    if (++count > kMaxOutlineItems) {
      cut(kCount, "it has more than " + std::to_string(kMaxOutlineItems) + " bookmarks; those after '" + last_title +
                      "' were left out");
      break;
    }
    Level& level = levels.back();
    level.items->push_back(bookmark_of(item));
    last_title = level.items->back().title;
    // Set before any descent, so that once the children's level is popped the walk resumes at this
    // item's sibling.
    level.next = item.getKey("/Next");
    QPDFObjectHandle first = item.getKey("/First");
    if (!first.isDictionary()) continue;
    if (level.depth >= kMaxOutlineDepth) {
      cut(kDepth, "its bookmarks go deeper than " + std::to_string(kMaxOutlineDepth) + " levels; those below '" +
                      last_title + "' were left out");
      continue;
    }
    // The kids' vector stays where it is while they are read: its parent's
    // vector grows only once they are done.
    levels.push_back({first, &level.items->back().kids, level.depth + 1});
  }
  return std::move(outline_);
}

PdfBookmark OutlineReader::bookmark_of(QPDFObjectHandle item) const {
  PdfBookmark bookmark;
  bookmark.title = title_of(item);
  QPDFObjectHandle dest = explicit_destination(names_, link_destination(item));
  // With first_page_ 10, a target of page 2 is stored as 12. Without a page the bookmark keeps its
  // title and has no place.
  if (auto page = destination_page(pages_, dest)) bookmark.place = PdfPlace{first_page_ + *page, view_of(dest)};
  return bookmark;
}

QPDFObjectHandle destination_of(const PdfPlace& place, const std::vector<QPDFObjectHandle>& pages) {
  QPDFObjectHandle dest;
  try {
    dest = QPDFObjectHandle::parse("[" + place.view + "]");
  } catch (const std::exception&) {
    dest = QPDFObjectHandle::parse("[/Fit]");  // a view that is no PDF text shows the whole page
  }
  if (!dest.isArray()) dest = QPDFObjectHandle::parse("[/Fit]");
  // Outside the try on purpose of its effect: a place beyond `pages`, or a negative one, throws
  // std::out_of_range to the caller instead of falling back to "/Fit".
  dest.insertItem(0, pages.at(static_cast<std::size_t>(place.page)));
  return dest;
}

// Writes `bookmarks` as the children of `parent`; returns how many there are.
int write_children(QPDF& pdf, QPDFObjectHandle parent, const std::vector<PdfBookmark>& bookmarks,
                   const std::vector<QPDFObjectHandle>& pages) {
  QPDFObjectHandle previous;
  for (const PdfBookmark& bookmark : bookmarks) {
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(bookmark.title));
    item.replaceKey("/Parent", parent);
    if (bookmark.place) item.replaceKey("/Dest", destination_of(*bookmark.place, pages));
    const int kids = write_children(pdf, item, bookmark.kids, pages);
    // Closed: a negative count of the children that opening it shows.
    if (kids > 0) item.replaceKey("/Count", QPDFObjectHandle::newInteger(-kids));
    if (!previous.isInitialized()) {
      parent.replaceKey("/First", item);
    } else {
      previous.replaceKey("/Next", item);
      item.replaceKey("/Prev", previous);
    }
    previous = item;
  }
  // An empty list leaves the parent with neither /First nor /Last.
  if (previous.isInitialized()) parent.replaceKey("/Last", previous);
  return static_cast<int>(bookmarks.size());
}

}  // namespace

PdfOutline read_outline(QPDF& source, int first_page) {
  QPDFObjectHandle outlines = source.getRoot().getKey("/Outlines");
  if (!outlines.isDictionary()) return {};
  return OutlineReader(source, first_page).read(outlines);
}

void write_outline(QPDF& pdf, const std::vector<PdfBookmark>& top, const std::vector<QPDFObjectHandle>& pages) {
  QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  const int count = write_children(pdf, root, top, pages);
  // Only the top level counts, because every item below is closed: three bookmarks with five
  // children each give 3 here and -5 on each item.
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
  pdf.getRoot().replaceKey("/Outlines", root);
  pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

}  // namespace parvello::office

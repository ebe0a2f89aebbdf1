/*
 * Carries bookmarks from a source PDF into the filing in two stages. read_outline walks the
 * source's tree and yields plain OutlineNode values whose destinations already point at filing
 * pages; write_outline builds new, linked PDF objects from such nodes. In between, the caller can
 * nest and join nodes freely, since they hold no links to parents or siblings.
 */
#include "office/pdf/filing_outline.h"

#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFOutlineObjectHelper.hh>

#include "office/pdf/pdf_destinations.h"

namespace parvello::office {

namespace {

OutlineNode node_of(QPDFOutlineObjectHelper& item, const PageNumbers& pages, const PageInFiling& page_in_filing) {
  OutlineNode node;
  node.title = item.getTitle();
  QPDFObjectHandle dest = item.getDest();  // named destinations resolved
  if (auto page = destination_page(pages, dest)) {
    QPDFObjectHandle filing_page = page_in_filing(*page);
    if (!filing_page.isNull()) node.destination = destination_to(filing_page, dest);
  }
  // Kids are read even when the bookmark itself got no destination, so a heading that leads
  // nowhere keeps its subtree.
  for (QPDFOutlineObjectHelper& kid : item.getKids()) node.kids.push_back(node_of(kid, pages, page_in_filing));
  return node;
}

// Writes `nodes` as the children of `parent`; returns how many there are.
int write_children(QPDF& pdf, QPDFObjectHandle parent, const std::vector<OutlineNode>& nodes) {
  // Stays uninitialized until the first sibling is written, which tells the /First case from the
  // /Next and /Prev case.
  QPDFObjectHandle previous;
  for (const OutlineNode& node : nodes) {
    // The item must be indirect, because its parent, siblings and kids all refer to it, and these
    // references form loops.
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(node.title));
    item.replaceKey("/Parent", parent);
    if (QPDFObjectHandle destination = node.destination; !destination.isNull()) {
      item.replaceKey("/Dest", destination);
    }
    // The kids are closed too, so only direct children count: a node with 2 kids of 3 kids each
    // gets -2, not -8.
    const int kids = write_children(pdf, item, node.kids);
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
  if (previous.isInitialized()) parent.replaceKey("/Last", previous);
  return static_cast<int>(nodes.size());
}

}  // namespace

std::vector<OutlineNode> read_outline(QPDF& source, const PageInFiling& page_in_filing) {
  QPDFOutlineDocumentHelper outlines(source);
  PageNumbers pages(source);
  std::vector<OutlineNode> nodes;
  for (QPDFOutlineObjectHelper& item : outlines.getTopLevelOutlines()) {
    nodes.push_back(node_of(item, pages, page_in_filing));
  }
  return nodes;
}

void write_outline(QPDF& pdf, const std::vector<OutlineNode>& top) {
  QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  const int count = write_children(pdf, root, top);
  // Positive, unlike the items' counts, because the top level is what shows at first.
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
  pdf.getRoot().replaceKey("/Outlines", root);
  pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

}  // namespace parvello::office

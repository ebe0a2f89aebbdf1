/*
 * Builds a PDF in memory with QPDF from a SeededPdf and writes it to disk. The font and the pages
 * are made first, because the link and the bookmarks refer to page objects; the optional parts are
 * then hung on the first page or on the document's root. The helpers change the same QPDF object,
 * and QPDFWriter runs last, once the document is complete.
 */
#include "tests/office/pdf/preflight_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace parvello::testing {

namespace {

// The part and conformance elements together claim the level, here 2 and B. The claim is made by
// this metadata alone and does not depend on what the pages hold.
constexpr const char* kXmp =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
    "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"
    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

// The data must match the dictionary: 2 x 2 pixels of one gray component at 8 bits take 4 bytes.
// Changing the size or the colour space means changing the byte count too.
QPDFObjectHandle image(QPDF& pdf) {
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(4, '\x80'));
  image.replaceDict(QPDFObjectHandle::parse(
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
  return image;
}

// The number counts from 1, as the sets in the layout do. A page in image_only gets no text even
// when layout.text is set, and a page with neither image nor text keeps an empty content stream
// and empty resources.
QPDFObjectHandle page_of(QPDF& pdf, const SeededPdf& layout, int number, QPDFObjectHandle font) {
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  std::string content;
  const bool only_image = layout.image_only.count(number) > 0;
  if (only_image || layout.image_pages.count(number)) {
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    // getKey gives a handle to the dictionary already inside resources, so the image lands there
    // and not in a copy.
    resources.getKey("/XObject").replaceKey("/Im1", image(pdf));
    // The matrix draws the unit square as 200 x 200 points with its lower left corner at (72,
    // 400). Q undoes the scaling, which would otherwise also apply to the text added below.
    content += "q 200 0 0 200 72 400 cm /Im1 Do Q\n";
  }
  if (layout.text && !only_image) {
    resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    resources.getKey("/Font").replaceKey("/F1", font);
    content += "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(number) + ") Tj ET\n";
  }
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  // The indirect handle lets later changes, such as a link's /Annots, reach the page in the
  // document, and lets bookmarks refer to it.
  return pdf.makeIndirectObject(page);
}

// The action is parsed as PDF syntax. /Annots is replaced with an array of one, so a second call
// for the same page would drop the first link.
void add_link(QPDF& pdf, QPDFObjectHandle page, const std::string& action) {
  QPDFObjectHandle link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [72 650 300 664] >>");
  link.replaceKey("/A", QPDFObjectHandle::parse(action));
  page.replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(link)}));
}

// /Nums alternates a page index and its label dictionary: {1, "Ex. 5-"} adds 1 and then << /S /D
// /P (Ex. 5-) >>. A number tree needs ascending keys and the order of layout.labels is kept, so
// the caller must list the ranges in page order.
void add_labels(QPDF& pdf, const SeededPdf& layout) {
  if (layout.labels.empty()) return;
  QPDFObjectHandle nums = QPDFObjectHandle::newArray();
  for (const auto& [page, prefix] : layout.labels) {
    nums.appendItem(QPDFObjectHandle::newInteger(page));
    QPDFObjectHandle label = QPDFObjectHandle::parse("<< /S /D >>");
    if (!prefix.empty()) label.replaceKey("/P", QPDFObjectHandle::newUnicodeString(prefix));
    nums.appendItem(label);
  }
  QPDFObjectHandle labels = QPDFObjectHandle::newDictionary();
  labels.replaceKey("/Nums", nums);
  pdf.getRoot().replaceKey("/PageLabels", labels);
}

// Makes one flat level of bookmarks as a doubly linked list. Three items A, B and C give /First A,
// /Last C, A and B joined by /Next and /Prev, B and C likewise, and /Count 3.
void add_bookmarks(QPDF& pdf, const SeededPdf& layout, const std::vector<QPDFObjectHandle>& pages) {
  if (layout.bookmarks.empty()) return;
  QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  QPDFObjectHandle previous;
  for (const auto& [title, page] : layout.bookmarks) {
    // Items are indirect because neighbours point at each other, which direct dictionaries nested
    // in one another could not express.
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    item.replaceKey("/Parent", outlines);
    // at() throws when a bookmark names a page index the layout does not have.
    item.replaceKey("/Dest", QPDFObjectHandle::newArray({pages.at(static_cast<std::size_t>(page)),
                                                         QPDFObjectHandle::newName("/Fit")}));
    if (previous.isInitialized()) {
      previous.replaceKey("/Next", item);
      item.replaceKey("/Prev", previous);
    } else {
      outlines.replaceKey("/First", item);
    }
    previous = item;
  }
  // The early return for an empty list means previous holds a real item here.
  outlines.replaceKey("/Last", previous);
  outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(layout.bookmarks.size())));
  pdf.getRoot().replaceKey("/Outlines", outlines);
}

void add_pdfa_markers(QPDF& pdf) {
  QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&pdf, kXmp);
  metadata.replaceDict(QPDFObjectHandle::parse("<< /Type /Metadata /Subtype /XML >>"));
  pdf.getRoot().replaceKey("/Metadata", metadata);
  QPDFObjectHandle intent =
      QPDFObjectHandle::parse("<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >>");
  // The stream holds plain text in place of ICC data; /N 3 states three colour components, as RGB
  // has.
  QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, "an ICC profile stands here");
  profile.replaceDict(QPDFObjectHandle::parse("<< /N 3 >>"));
  intent.replaceKey("/DestOutputProfile", profile);
  pdf.getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));
}

void add_embedded_file(QPDF& pdf) {
  QPDFObjectHandle file = QPDFObjectHandle::newStream(&pdf, "a file within");
  file.replaceDict(QPDFObjectHandle::parse("<< /Type /EmbeddedFile >>"));
  QPDFObjectHandle filespec = QPDFObjectHandle::parse("<< /Type /Filespec /F (within.txt) /EF << >> >>");
  filespec.getKey("/EF").replaceKey("/F", file);
  // The null holds the place of the file specification, an object that the parsed text cannot
  // name; index 1 is the value that goes with the key at index 0.
  QPDFObjectHandle names = QPDFObjectHandle::parse("<< /EmbeddedFiles << /Names [(within.txt) null] >> >>");
  names.getKey("/EmbeddedFiles").getKey("/Names").setArrayItem(1, pdf.makeIndirectObject(filespec));
  pdf.getRoot().replaceKey("/Names", names);
}

}  // namespace

void write_seeded_pdf(const std::string& path, const SeededPdf& layout) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 >>"));
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + layout.font));
  std::vector<QPDFObjectHandle> pages;
  // The false appends the page at the end, so pages[i] is page i + 1 of the file, and bookmark
  // indexes rely on that order.
  for (int number = 1; number <= layout.pages; ++number) {
    pages.push_back(page_of(pdf, layout, number, font));
    pdf.addPage(pages.back(), false);
  }
  // A link needs at least one page, as front() of an empty vector is undefined.
  if (!layout.link_action.empty()) add_link(pdf, pages.front(), layout.link_action);
  add_labels(pdf, layout);
  add_bookmarks(pdf, layout, pages);
  if (layout.opens_with_bookmarks) pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
  if (layout.pdfa_markers) add_pdfa_markers(pdf);
  if (layout.embedded_file) add_embedded_file(pdf);
  const std::string filename = path;  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  writer.setCompressStreams(false);
  if (layout.encryption != Encryption::none) {
    // The six permissions are granted and printing is full, so the encryption itself is what such
    // a file shows, not a restriction.
    const char* user = layout.encryption == Encryption::user_password ? "user" : "";
    writer.setR6EncryptionParameters(user, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
  }
  writer.write();
}

// Each page starts its own label range, so both exhibits are numbered from 1: Ex. 5-1 on the
// second page and Ex. 7-1 on the third.
SeededPdf filing_for_every_court() {
  SeededPdf layout;
  layout.pages = 3;
  layout.text = false;
  layout.labels = {{0, ""}, {1, "Ex. 5-"}, {2, "Ex. 7-"}};
  layout.bookmarks = {{"Brief", 0}, {"Ex. 5 — Letter.pdf", 1}, {"Ex. 7", 2}};
  layout.opens_with_bookmarks = true;
  layout.pdfa_markers = true;
  return layout;
}

}  // namespace parvello::testing

/*
 * Builds the documents of the filing tests and reads finished PDFs back into plain structs. A
 * brief starts as a hand-written .docx package whose links are external relationships, and
 * LibreOffice then turns it into a PDF beside it; an exhibit is put together directly from QPDF
 * objects. Reading goes the other way: the pages are numbered first, by object, and the targets of
 * links and bookmarks are then looked up in that numbering. Page indexes count from 0 on both
 * sides, so a layout and the view read from it can be compared directly.
 */
#include "tests/office/pdf/filing_fixtures.h"

#include <filesystem>
#include <map>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFOutlineObjectHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "office/convert/libreoffice.h"
#include "office/opc/hyperlink_target.h"
#include "tests/support/workbook_files.h"

namespace fs = std::filesystem;

namespace parvello::testing {

namespace {

const char* const kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const char* const kRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends in a slash because the last word of the type, such as "hyperlink" or "styles", is appended
// to it.
const char* const kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Works character by character, so the ampersands it adds are not escaped again. Apostrophes pass
// unchanged: the result fits element text and attributes in double quotes, not attributes in
// single quotes.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Text is marked to preserve its spaces because a paragraph is split into runs: "See " followed by
// the link "Ex. 5" has to show as "See Ex. 5", with the blank at the end of the first run kept.
std::string text_run(const std::string& text, bool link) {
  // LibreOffice exports a hyperlink to PDF only when its text carries a
  // character style, as every word processor writes it.
  return std::string("<w:r>") + (link ? "<w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>" : "") +
         "<w:t xml:space=\"preserve\">" + escaped(text) + "</w:t></w:r>";
}

// Parentheses and backslashes would end or change a PDF string, so each gets a backslash before
// it: "Ex. (5)" is written as "Ex. \(5\)". The page that shows this must have a font named /F1 in
// its resources.
std::string page_text(const std::string& line) {
  std::string literal;
  for (char c : line) {
    if (c == '(' || c == ')' || c == '\\') literal += '\\';
    literal += c;
  }
  return "BT /F1 24 Tf 72 700 Td (" + literal + ") Tj ET\n";
}

// Chains the bookmarks of one level as a doubly linked list under `parent` and calls itself for
// the kids of each. `parent` must be an indirect object, since its items point back to it. A
// bookmark whose page is not in `pages` throws from at().
QPDFObjectHandle outline_items(QPDF& pdf, QPDFObjectHandle parent, const std::vector<TestBookmark>& marks,
                               const std::vector<QPDFObjectHandle>& pages) {
  QPDFObjectHandle previous;
  for (const TestBookmark& mark : marks) {
    // Indirect, because siblings, kids and the parent all refer to this one object; as a direct
    // dictionary it could not be shared by them.
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(mark.title));
    item.replaceKey("/Parent", parent);
    // The null holds the place of the page, which is filled in on the next line. The view starts
    // at the top left of a page 792 points high, and zoom 0 leaves the viewer's zoom as it is.
    QPDFObjectHandle dest = QPDFObjectHandle::parse("[null /XYZ 0 792 0]");
    dest.setArrayItem(0, pages.at(static_cast<std::size_t>(mark.page)));
    item.replaceKey("/Dest", dest);
    if (!mark.kids.empty()) {
      outline_items(pdf, item, mark.kids, pages);
      // A positive count makes a viewer show the item with its kids unfolded.
      item.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(mark.kids.size())));
    }
    // An uninitialized handle means that no item has been made on this level yet, so this one
    // becomes the parent's /First.
    if (previous.isInitialized()) {
      previous.replaceKey("/Next", item);
      item.replaceKey("/Prev", previous);
    } else {
      parent.replaceKey("/First", item);
    }
    previous = item;
  }
  // An empty list adds neither /First nor /Last to the parent.
  if (previous.isInitialized()) parent.replaceKey("/Last", previous);
  return parent;
}

// Each index moves the link 20 points down and a link is 14 high, so they do not overlap: index 0
// spans 600 to 614, index 1 spans 580 to 594.
QPDFObjectHandle link(const QPDFObjectHandle& action_or_dest, bool is_dest, int index) {
  QPDFObjectHandle annotation = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
  const double y = 600 - 20 * index;
  annotation.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(72, y, 300, y + 14)));
  annotation.replaceKey(is_dest ? "/Dest" : "/A", action_or_dest);
  return annotation;
}

// Gives no value for a page that is not an indirect object, such as null or a bare number, and for
// an object that is not among the document's pages. A target that was lost therefore shows as
// missing, not as page 0.
std::optional<int> page_index(const std::map<QPDFObjGen, int>& pages, QPDFObjectHandle page) {
  if (!page.isIndirect()) return std::nullopt;
  auto found = pages.find(page.getObjGen());
  if (found == pages.end()) return std::nullopt;
  return found->second;
}

// Unwraps in a fixed order: a name or string is looked up first, what it stands for may be a
// dictionary with the array in /D, and the first element of the array is the page. Whatever does
// not end in a non-empty array has no page.
std::optional<int> destination_page(const std::map<QPDFObjGen, int>& pages, QPDFOutlineDocumentHelper& names,
                                    QPDFObjectHandle dest) {
  if (dest.isName() || dest.isString()) dest = names.resolveNamedDest(dest);
  if (dest.isDictionary()) dest = dest.getKey("/D");
  if (!dest.isArray() || dest.getArrayNItems() == 0) return std::nullopt;
  return page_index(pages, dest.getArrayItem(0));
}

// Copies an item and, by recursion, its kids. A bookmark without a usable destination keeps its
// title and has no page.
OutlineView outline_view(QPDFOutlineObjectHelper& item, const std::map<QPDFObjGen, int>& pages) {
  OutlineView view{item.getTitle(), page_index(pages, item.getDestPage()), {}};
  for (QPDFOutlineObjectHelper& kid : item.getKids()) view.kids.push_back(outline_view(kid, pages));
  return view;
}

// A page without a label shows its number from 1. QPDF has already moved /St on to this page: in a
// range with prefix "A-" starting at 1, the third page has /St 3 and reads "A-3". A number is
// added for the decimal style alone; other styles give just the prefix.
std::string label_of(QPDFPageLabelDocumentHelper& labels, int page) {
  QPDFObjectHandle label = labels.getLabelForPage(page);
  if (!label.isDictionary()) return std::to_string(page + 1);
  std::string text = label.getKey("/P").isString() ? label.getKey("/P").getUTF8Value() : "";
  if (label.getKey("/S").isNameAndEquals("/D")) {
    text += std::to_string(label.getKey("/St").isInteger() ? label.getKey("/St").getIntValue() : 1);
  }
  return text;
}

}  // namespace

std::string write_brief_docx(const std::string& path, const std::vector<BriefParagraph>& paragraphs) {
  std::string body;
  std::string relationships;
  // Ids must be unique within the relationships part, and rId1 is taken there by the styles.
  int next_id = 10;
  for (const BriefParagraph& paragraph : paragraphs) {
    body += "<w:p>";
    // Word counts outline levels from 0, so heading level 1 is written as 0. Level 0 writes
    // nothing and leaves body text.
    if (paragraph.heading_level > 0) {
      body += "<w:pPr><w:outlineLvl w:val=\"" + std::to_string(paragraph.heading_level - 1) + "\"/></w:pPr>";
    }
    // The break comes before the paragraph's runs, so its own text is the first on the new page.
    if (paragraph.new_page) body += "<w:r><w:br w:type=\"page\"/></w:r>";
    for (const BriefRun& run : paragraph.runs) {
      if (run.target.empty()) {
        body += text_run(run.text, false);
        continue;
      }
      const std::string id = "rId" + std::to_string(next_id++);
      // Only the last "#page=" splits the target, so a "#" in a file name stays in the address:
      // "Ex. #2.pdf#page=3" gives "Ex. #2.pdf" and "page=3". Without it the whole target is the
      // address.
      const auto hash = run.target.rfind("#page=");
      const std::string address = hash == std::string::npos ? run.target : run.target.substr(0, hash);
      std::optional<std::string> sub_address;
      if (hash != std::string::npos) sub_address = run.target.substr(hash + 1);
      // The link is in two halves tied by the id: the target here and the text in the body.
      // External mode says that the target lies outside the package; otherwise it would be taken
      // for a part of it.
      relationships += "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipTypes + "hyperlink\" Target=\"" +
                       escaped(office::hyperlink_target(address, sub_address)) + "\" TargetMode=\"External\"/>";
      body += "<w:hyperlink r:id=\"" + id + "\">" + text_run(run.text, true) + "</w:hyperlink>";
    }
    body += "</w:p>";
  }
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  // The parts find each other by relationships: the package names the document, and the document
  // names the styles and the link targets. The style id "Hyperlink" must stay the same as the one
  // text_run puts on link text.
  write_package(
      path,
      {{"[Content_Types].xml",
        declaration +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/></Types>"},
       {"_rels/.rels", declaration + "<Relationships xmlns=\"" + kRelationships + "\"><Relationship Id=\"rId1\" Type=\"" +
                           kRelationshipTypes + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/_rels/document.xml.rels", declaration + "<Relationships xmlns=\"" + kRelationships +
                                            "\"><Relationship Id=\"rId1\" Type=\"" + kRelationshipTypes +
                                            "styles\" Target=\"styles.xml\"/>" + relationships + "</Relationships>"},
       {"word/styles.xml", declaration + "<w:styles " + kNamespaces +
                               "><w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
                               "<w:rPr><w:color w:val=\"0000FF\"/><w:u w:val=\"single\"/></w:rPr></w:style></w:styles>"},
       {"word/document.xml", declaration + "<w:document " + kNamespaces + "><w:body>" + body +
                                 "</w:body></w:document>"}});
  return path;
}

std::string export_with_libreoffice(const std::string& document) {
  office::Conversion conversion;
  conversion.input = document;
  // The folder is taken from the path of the document, so a bare file name would leave it empty.
  conversion.output_dir = fs::path(document).parent_path().string();
  conversion.target = "pdf:writer_pdf_Export";
  return office::convert_with_libreoffice(conversion);
}

// Needs at least one page when the layout asks for links, since they sit on the first page and may
// lead to the last. The pages are made before the links and bookmarks, because those refer to page
// objects.
void write_exhibit_pdf(const std::string& path, const std::string& name, const ExhibitLayout& layout) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  std::vector<QPDFObjectHandle> pages;
  for (int n = 1; n <= layout.pages; ++n) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    resources.getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, page_text(name + " page " + std::to_string(n))));
    // Made indirect before it is added, so that the handle kept in `pages` is the very object in
    // the page tree and destinations can point to it.
    pages.push_back(pdf.makeIndirectObject(page));
    pdf.addPage(pages.back(), false);
  }
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  int index = 0;
  if (layout.link_to_last_page) {
    // The link holds only the string "last"; the name tree in the catalog maps it to the array
    // with the page. A tool that copies the page without the name tree would leave the link
    // leading nowhere.
    QPDFObjectHandle dest = QPDFObjectHandle::parse("[null /Fit]");
    dest.setArrayItem(0, pages.back());
    QPDFObjectHandle names = QPDFObjectHandle::parse("<< /Dests << /Names [(last) null] >> >>");
    names.getKey("/Dests").getKey("/Names").setArrayItem(1, dest);
    pdf.getRoot().replaceKey("/Names", names);
    annots.appendItem(pdf.makeIndirectObject(link(QPDFObjectHandle::newString("last"), true, index++)));
  }
  for (const std::string& uri : layout.uris) {
    QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /URI >>");
    action.replaceKey("/URI", QPDFObjectHandle::newString(uri));
    annots.appendItem(pdf.makeIndirectObject(link(action, false, index++)));
  }
  // With no links the page gets no /Annots key at all.
  if (annots.getArrayNItems() > 0) pages.front().replaceKey("/Annots", annots);
  if (!layout.bookmarks.empty()) {
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    outline_items(pdf, outlines, layout.bookmarks, pages);
    pdf.getRoot().replaceKey("/Outlines", outlines);
  }
  const std::string filename = path;  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  // The user password is then needed to open the file: read_filing gives none, so QPDF throws
  // there. The owner password is fixed, and every permission is granted.
  if (!layout.user_password.empty()) {
    writer.setR6EncryptionParameters(layout.user_password.c_str(), "owner", true, true, true, true, true, true,
                                     qpdf_r3p_full, true);
  }
  writer.write();
}

// Each page gives its label and contents first and its links after that; the bookmarks follow at
// the end. A file that QPDF cannot open throws.
FilingView read_filing(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  std::map<QPDFObjGen, int> numbers;
  // Destinations name a page by its object, so this map turns the object's id into the page's
  // index.
  for (std::size_t i = 0; i < pages.size(); ++i) numbers.emplace(pages[i].getObjGen(), static_cast<int>(i));
  QPDFOutlineDocumentHelper outlines(pdf);
  QPDFPageLabelDocumentHelper labels(pdf);

  FilingView view;
  view.pages = static_cast<int>(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    view.labels.push_back(label_of(labels, static_cast<int>(i)));
    // emplace_back returns the new empty string and the pipeline writes straight into it. The
    // reference is used only within this round, before the vector can grow and move its strings.
    Pl_String content("content", nullptr, view.contents.emplace_back());
    QPDFPageObjectHelper(pages[i]).pipeContents(&content);
    QPDFObjectHandle annots = pages[i].getKey("/Annots");
    // Must stay below the label and the contents, so that a page without annotations still has an
    // entry in both lists.
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annotation : annots.aitems()) {
      LinkView link;
      link.page = static_cast<int>(i);
      QPDFObjectHandle action = annotation.getKey("/A");
      // A direct destination is looked at before any action. Actions other than /GoTo and /URI are
      // kept by type, and an annotation with neither destination nor action, such as a note, is
      // left out.
      if (annotation.hasKey("/Dest")) {
        link.goes_to = destination_page(numbers, outlines, annotation.getKey("/Dest"));
      } else if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) {
        link.goes_to = destination_page(numbers, outlines, action.getKey("/D"));
      } else if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/URI")) {
        link.uri = action.getKey("/URI").getUTF8Value();
      } else if (action.isDictionary()) {
        link.other = action.getKey("/S").unparse();
      } else {
        continue;
      }
      view.links.push_back(link);
    }
  }
  for (QPDFOutlineObjectHelper& item : outlines.getTopLevelOutlines()) view.outline.push_back(outline_view(item, numbers));
  return view;
}

}  // namespace parvello::testing

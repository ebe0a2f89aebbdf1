// The hyperlinks of a Word document, read without opening it for editing:
// what a link check needs from a .docx.
//
// Every story part is read (the main document, footnotes, endnotes, headers,
// footers, comments): any XML part of the package that holds hyperlink
// elements or HYPERLINK fields. A hyperlink element's target is the
// relationship it names, as stored (a URI reference, escapes and all); a
// HYPERLINK field's target is the field's, as typed, with its location
// (hyperlink_field.h); simple fields (w:fldSimple) and complex ones
// (w:fldChar and w:instrText, nested in other fields or not) both count. A
// link to a bookmark of the document itself is not listed.
//
//   read_docx_links(path)  the links in part and document order; throws
//                          OfficeError when the file is not a package or a
//                          part holding links is not well-formed XML
#pragma once

#include <string>
#include <vector>

namespace parvello::office {

struct DocxLink {
  std::string location;  // "Paragraph 3" in the main document, "word/footnotes.xml, paragraph 2" elsewhere
  std::string text;      // the linked text
  std::string target;    // as stored; "" when the relationship is missing
  bool typed = false;    // a field's target as typed, not a URI reference
};

std::vector<DocxLink> read_docx_links(const std::string& path);

}  // namespace parvello::office

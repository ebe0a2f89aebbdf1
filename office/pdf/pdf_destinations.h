// Where a link or bookmark of a PDF goes: destinations resolved to pages.
// Internal to office/pdf.
//
// A destination is an array whose first element is the target page (some
// writers put the page's number there instead) followed by how to show it
// ("[12 0 R /XYZ 72 720 0]"), or the name of such an array in the document's
// named destinations (the catalog's /Dests by name, or the /Dests name tree
// under /Names by string). A link holds its destination as /Dest or as the
// /D of a /GoTo action; a link to a file holds a /F entry naming the file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace parvello::office {

// The pages of one document by object, counted from 0.
class PageNumbers {
 public:
  explicit PageNumbers(QPDF& pdf);
  std::optional<int> index_of(QPDFObjectHandle page) const;
  int count() const { return static_cast<int>(by_object_.size()); }

 private:
  std::map<QPDFObjGen, int> by_object_;
};

// The named destinations of one document, looked up by name or string.
class NamedDestinations {
 public:
  explicit NamedDestinations(QPDF& pdf);
  // The destination array (a dictionary's /D unwrapped), or null.
  QPDFObjectHandle find(QPDFObjectHandle name) const;

 private:
  QPDFObjectHandle by_name_;  // the catalog's /Dests
  std::unique_ptr<QPDFNameTreeObjectHelper> by_string_;
};

// The file a link's /F entry names (a link that launches a file or opens
// another PDF): a string, or a dictionary whose /UF (Unicode) or /F holds
// it; "" when there is none.
std::string file_named_by(QPDFObjectHandle file_entry);

// A link annotation's destination as written (/Dest, else a /GoTo action's
// /D), or null when it has none.
QPDFObjectHandle link_destination(QPDFObjectHandle annotation);

// The destination array that `destination` is or names; null when it names
// nothing.
QPDFObjectHandle explicit_destination(const NamedDestinations& names, QPDFObjectHandle destination);

// The page an explicit destination goes to, from 0; none when it names no
// page of the document.
std::optional<int> destination_page(const PageNumbers& pages, QPDFObjectHandle explicit_dest);

// The same view of another page: [page, what follows the page in `original`].
// The view's elements are numbers, names or null and are copied by value, so
// `original` may belong to another document. Without an original, the whole
// page ([page /Fit]).
QPDFObjectHandle destination_to(QPDFObjectHandle page, QPDFObjectHandle original = QPDFObjectHandle());

}  // namespace parvello::office

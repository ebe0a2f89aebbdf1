/*
 * Follows a link or bookmark to its page in steps: link_destination takes the target off an
 * annotation, explicit_destination turns a name into its array through NamedDestinations, and
 * destination_page finds the array's page through PageNumbers. A step that finds nothing gives
 * null, which the next step accepts, so the calls can be chained without checks between them.
 * destination_to works the other way and builds an array for a given page.
 */
#include "office/pdf/pdf_destinations.h"

#include <vector>

namespace parvello::office {

namespace {

// A view element copied by value into the document that will hold it.
QPDFObjectHandle copied_scalar(QPDFObjectHandle item) {
  // An indirect number or name becomes a direct value here, and a real is carried over as its
  // text, so it is not rounded. Anything else, such as a nested array or a string, becomes null
  // and still holds its position.
  if (item.isInteger()) return QPDFObjectHandle::newInteger(item.getIntValue());
  if (item.isReal()) return QPDFObjectHandle::newReal(item.getRealValue());
  if (item.isName()) return QPDFObjectHandle::newName(item.getName());
  return QPDFObjectHandle::newNull();
}

}  // namespace

PageNumbers::PageNumbers(QPDF& pdf) {
  const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Object numbers tell pages apart only within one document, so a page of another document must
    // not be looked up here. The numbers are those at construction; pages added later are not in
    // the map.
    by_object_.emplace(pages[i].getObjGen(), static_cast<int>(i));
  }
}

std::optional<int> PageNumbers::index_of(QPDFObjectHandle page) const {
  if (!page.isIndirect()) return std::nullopt;
  auto found = by_object_.find(page.getObjGen());
  if (found == by_object_.end()) return std::nullopt;
  return found->second;
}

NamedDestinations::NamedDestinations(QPDF& pdf) {
  QPDFObjectHandle root = pdf.getRoot();
  by_name_ = root.getKey("/Dests");
  QPDFObjectHandle tree = root.getKey("/Names").getKey("/Dests");
  // False turns off the helper's automatic repair, so a lookup does not rewrite a damaged tree.
  if (tree.isDictionary()) by_string_ = std::make_unique<QPDFNameTreeObjectHelper>(tree, pdf, false);
}

QPDFObjectHandle NamedDestinations::find(QPDFObjectHandle name) const {
  QPDFObjectHandle found = QPDFObjectHandle::newNull();
  QPDFObjectHandle by_name = by_name_;
  if (name.isName() && by_name.isDictionary()) {
    found = by_name.getKey(name.getName());
  } else if (name.isString() && by_string_) {
    // A string that is not in the tree leaves `found` as the null it started as.
    by_string_->findObject(name.getUTF8Value(), found);
  }
  if (found.isDictionary()) found = found.getKey("/D");
  return found.isArray() ? found : QPDFObjectHandle::newNull();
}

std::string file_named_by(QPDFObjectHandle file_entry) {
  if (file_entry.isString()) return file_entry.getUTF8Value();
  if (!file_entry.isDictionary()) return "";
  for (const char* key : {"/UF", "/F"}) {
    QPDFObjectHandle name = file_entry.getKey(key);
    if (name.isString()) return name.getUTF8Value();
  }
  return "";
}

QPDFObjectHandle link_destination(QPDFObjectHandle annotation) {
  if (!annotation.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle dest = annotation.getKey("/Dest");
  if (!dest.isNull()) return dest;
  QPDFObjectHandle action = annotation.getKey("/A");
  // Only /GoTo counts: a /GoToR action has a /D too, but that one is a place in another file.
  if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) return action.getKey("/D");
  return QPDFObjectHandle::newNull();
}

QPDFObjectHandle explicit_destination(const NamedDestinations& names, QPDFObjectHandle destination) {
  if (destination.isArray()) return destination;
  if (destination.isName() || destination.isString()) return names.find(destination);
  return QPDFObjectHandle::newNull();
}

std::optional<int> destination_page(const PageNumbers& pages, QPDFObjectHandle explicit_dest) {
  if (!explicit_dest.isArray() || explicit_dest.getArrayNItems() == 0) return std::nullopt;
  QPDFObjectHandle target = explicit_dest.getArrayItem(0);
  if (target.isInteger()) {
    const long long index = target.getIntValue();
    // Compared before it is narrowed to int, so a huge number cannot wrap into range. With 10
    // pages, 9 is the last page, while 10 and -1 give none.
    if (index >= 0 && index < pages.count()) return static_cast<int>(index);
    return std::nullopt;
  }
  return pages.index_of(target);
}

QPDFObjectHandle destination_to(QPDFObjectHandle page, QPDFObjectHandle original) {
  QPDFObjectHandle dest = QPDFObjectHandle::newArray();
  dest.appendItem(page);
  if (original.isArray() && original.getArrayNItems() > 1) {
    for (int i = 1; i < original.getArrayNItems(); ++i) dest.appendItem(copied_scalar(original.getArrayItem(i)));
  } else {
    // Reached without an original and also with one that holds a page and no view, such as [12 0
    // R].
    dest.appendItem(QPDFObjectHandle::newName("/Fit"));
  }
  return dest;
}

}  // namespace parvello::office

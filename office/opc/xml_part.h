// One XML part of a package, parsed with pugixml and written back on save.
//
// A part is parsed keeping whitespace-only text (a w:t holding one space is
// text), comments, processing instructions and the XML declaration, so that
// writing it back changes nothing but what we edited. `dirty` tells the save
// which parts to rewrite; every other part is copied byte for byte.
//
// Office XML uses namespace prefixes chosen by whoever wrote the file
// ("w:", "ns0:" or a default namespace), and pugixml knows no namespaces, so
// Prefixes finds the prefix that the root element binds to a namespace URI.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace parvello::office {

class XmlPart {
 public:
  // Throws OfficeError ("The part <name> is not well-formed XML: ...").
  XmlPart(std::string name, const std::string& bytes);
  // A new part with the given content (already well-formed).
  static XmlPart create(std::string name, const std::string& xml);

  const std::string& name() const { return name_; }
  pugi::xml_document& doc() { return doc_; }
  const pugi::xml_document& doc() const { return doc_; }
  pugi::xml_node root() const { return doc_.document_element(); }

  void mark_dirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  void mark_clean() { dirty_ = false; }

  std::string serialize() const;

 private:
  std::string name_;
  pugi::xml_document doc_;
  std::size_t read_size_;
  bool dirty_ = false;
};

// The part of an element's name after its prefix ("w:p" -> "p").
const char* local_name(pugi::xml_node node);

// The prefix ("w:", or "" for the default namespace) that `element` declares
// for `uri`, preferring a named prefix; `found` is false when none is declared.
std::string prefix_for(pugi::xml_node element, const char* uri, bool& found);

// A named prefix ("w:") for `uri` that attributes can use (attributes never
// take the default namespace). Declares one on `element` when there is none.
std::string declare_named_prefix(pugi::xml_node element, const char* uri, const char* preferred);

}  // namespace parvello::office

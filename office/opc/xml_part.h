// One XML part of a package, parsed with pugixml and written back on save.
//
// A part is parsed keeping whitespace-only text (a w:t holding one space is
// text), comments, processing instructions and the XML declaration, so that
// writing it back changes nothing but what we edited. `dirty` tells the save
// which parts to rewrite; every other part is copied byte for byte.
//
// Parsing is bounded: a part may hold at most kMaxMarkupTags tags and nest
// its elements at most kMaxElementDepth deep. A file built to exhaust memory
// (a 150 KB package that expands to 100 MB of empty paragraphs) or the stack
// (tens of thousands of nested smart tags) is refused with a message naming
// the part, before any of our tree walks sees it.
//
// Office XML uses namespace prefixes chosen by whoever wrote the file
// ("w:", "ns0:" or a default namespace), and pugixml knows no namespaces, so
// prefix_for finds the prefix an element binds to a namespace URI, and
// declare_named_prefix the one to write new attributes with.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace parvello::office {

class XmlPart {
 public:
  // Every tag counts ("<w:p>", "</w:p>", "<w:br/>"); about twice the
  // elements. A Word document of tens of thousands of pages or a sheet of
  // 200,000 rows of ten cells stays below it; past it the parsed tree alone
  // would take gigabytes.
  static constexpr std::size_t kMaxMarkupTags = 8'000'000;
  // Office documents nest tables, content controls and smart tags a few
  // dozen levels at most; the limit keeps every walk of the tree shallow.
  static constexpr std::size_t kMaxElementDepth = 1'000;

  // Throws OfficeError ("The part <name> is not well-formed XML: ...",
  // "<name> is larger than a document may hold ...", "The part <name> nests
  // its elements more than ... deep").
  XmlPart(std::string name, std::string bytes);
  // A new part with the given content (already well-formed).
  static XmlPart create(std::string name, const std::string& xml);

  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;
  XmlPart(XmlPart&&) = default;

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

// `text` without the control characters U+0001..U+001F, which XML 1.0
// cannot hold (tab, line feed and carriage return it can, but attribute
// values turn them into spaces): for tooltips and display texts that quote a
// file name.
std::string without_control_characters(std::string_view text);

// The part of an element's name after its prefix ("w:p" -> "p").
const char* local_name(pugi::xml_node node);

// The prefix ("w:", or "" for the default namespace) that `element` declares
// for `uri`: the one its own name carries when that is bound to `uri`, else
// a named one, else the default namespace. `found` is false when none is
// declared.
std::string prefix_for(pugi::xml_node element, const char* uri, bool& found);

// A named prefix ("w:") for `uri` that attributes can use (attributes never
// take the default namespace): one that `element` already declares, when it
// is a valid prefix, else `preferred` (or `preferred` and a number), declared
// on `element`.
std::string declare_named_prefix(pugi::xml_node element, const char* uri, const char* preferred);

}  // namespace parvello::office

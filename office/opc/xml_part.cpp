/*
 * Turns the bytes of a part into a pugixml tree and back, and supplies the namespace helpers that
 * pugixml lacks. The constructor checks in order of cost: tags are counted on the raw bytes, then
 * the text is parsed, then the depth of the tree is measured; a part that fails throws and no
 * object exists. serialize() writes the whole tree as UTF-8, whatever the dirty flag says.
 */
#include "office/opc/xml_part.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "office/opc/package.h"

namespace parvello::office {

namespace {

// parse_default drops whitespace-only text, the declaration, comments and processing instructions,
// so each is switched on here to survive a save.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// pugixml reads UTF-16 parts too but always writes UTF-8, so the declaration
// must say so.
void declare_utf8(pugi::xml_document& doc) {
  pugi::xml_node first = doc.first_child();
  if (first.type() != pugi::node_declaration) return;
  pugi::xml_attribute encoding = first.attribute("encoding");
  // A declaration without an encoding needs no change, as XML then defaults to UTF-8.
  if (encoding && std::strcmp(encoding.value(), "UTF-8") != 0) encoding.set_value("UTF-8");
}

std::size_t count_tags(const std::string& bytes) {
  std::size_t tags = 0;
  const char* end = bytes.data() + bytes.size();
  for (const char* at = bytes.data(); at < end; ++at) {
    // Jumps from one '<' to the next; "<w:p><w:br/></w:p>" counts 3. The loop's ++at steps past
    // the one just found.
    at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    ++tags;
  }
  return tags;
}

// The depth of the deepest element, walked without recursion.
std::size_t element_depth(const pugi::xml_document& doc) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.first_child()) {
      node = node.first_child();
      // Depth counts steps down from the top level, so <a><b/></a> gives 1.
      deepest = std::max(deepest, ++depth);
      continue;
    }
    // Climbs until an ancestor has a next sibling. Past the document node the handle becomes
    // empty, which ends the walk; depth is not read after that.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node) node = node.next_sibling();
  }
  return deepest;
}

std::string with_separators(std::size_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that earlier positions stay valid: 8000000 becomes 8000,000 and then
  // 8,000,000.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// An XML name without a colon that does not begin with "xml": what a
// namespace prefix must be.
bool is_valid_prefix(const char* prefix) {
  // Bytes from 0x80 up are accepted, so letters encoded as several UTF-8 bytes pass. An empty
  // prefix fails at its terminating zero.
  auto start_char = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
  auto name_char = [&](unsigned char c) { return start_char(c) || std::isdigit(c) || c == '-' || c == '.'; };
  if (!start_char(static_cast<unsigned char>(*prefix))) return false;
  if (strncasecmp(prefix, "xml", 3) == 0) return false;
  for (const char* c = prefix; *c != '\0'; ++c) {
    if (!name_char(static_cast<unsigned char>(*c))) return false;
  }
  return true;
}

}  // namespace

XmlPart::XmlPart(std::string name, std::string bytes) : name_(std::move(name)), read_size_(bytes.size()) {
  // Must run before the parse, since building the tree is what takes the memory.
  if (count_tags(bytes) > kMaxMarkupTags) {
    throw OfficeError(name_ + " is larger than a document may hold (more than " +
                      with_separators(kMaxMarkupTags) + " XML tags)");
  }
  pugi::xml_parse_result result = doc_.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!result) {
    throw OfficeError("The part " + name_ + " is not well-formed XML (" + result.description() +
                      " at byte " + std::to_string(result.offset) + ")");
  }
  if (!doc_.document_element()) throw OfficeError("The part " + name_ + " has no XML root element");
  if (element_depth(doc_) > kMaxElementDepth) {
    throw OfficeError("The part " + name_ + " nests its elements more than " +
                      with_separators(kMaxElementDepth) + " deep, deeper than a document may");
  }
  // Does not mark the part dirty: an unedited part is copied from the archive and keeps its own
  // encoding.
  declare_utf8(doc_);
}

XmlPart XmlPart::create(std::string name, const std::string& xml) {
  XmlPart part(std::move(name), xml);
  // Without the flag a save would pass over the new part, which has no stored bytes to copy.
  part.dirty_ = true;
  return part;
}

std::string XmlPart::serialize() const {
  struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
      out.append(static_cast<const char*>(data), size);
    }
  } writer;
  // Room for what edits may add (a link per sentence can more than double a
  // part), so the text is not copied while it grows; memory reserved but
  // never written costs nothing.
  writer.out.reserve(read_size_ + std::min<std::size_t>(3 * read_size_, 256u << 20) + 4096);
  // format_raw adds no indentation or line breaks, which would otherwise become part of the
  // content.
  doc_.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  // A member of a local object is not moved implicitly, so std::move avoids copying the whole
  // text.
  return std::move(writer.out);
}

std::string without_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as negative
    // and be dropped.
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out;
}

const char* local_name(pugi::xml_node node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon == nullptr ? name : colon + 1;
}

std::string prefix_for(pugi::xml_node element, const char* uri, bool& found) {
  found = true;
  const std::string own_prefix(element.name(), local_name(element));
  // For "w:document" the prefix "w:" loses its colon to form "xmlns:w"; an element without a
  // prefix looks at "xmlns".
  const std::string own_declaration =
      own_prefix.empty() ? "xmlns" : "xmlns:" + own_prefix.substr(0, own_prefix.size() - 1);
  if (std::strcmp(element.attribute(own_declaration.c_str()).value(), uri) == 0) return own_prefix;
  bool default_namespace = false;
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (std::strcmp(attribute.value(), uri) != 0) continue;
    const char* name = attribute.name();
    if (std::strncmp(name, "xmlns:", 6) == 0) return std::string(name + 6) + ":";
    // Only remembered, so that a named prefix later in the list still wins.
    if (std::strcmp(name, "xmlns") == 0) default_namespace = true;
  }
  // The result is "" both for the default namespace and for no declaration; found tells them
  // apart.
  found = default_namespace;
  return "";
}

std::string declare_named_prefix(pugi::xml_node element, const char* uri, const char* preferred) {
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (std::strncmp(attribute.name(), "xmlns:", 6) == 0 && std::strcmp(attribute.value(), uri) == 0 &&
        is_valid_prefix(attribute.name() + 6)) {
      return std::string(attribute.name() + 6) + ":";
    }
  }
  std::string prefix = preferred;
  // Reached when no usable prefix is bound to uri. If "w" and "w1" are already declared on the
  // element, the result is "w2:".
  for (int n = 1; element.attribute(("xmlns:" + prefix).c_str()); ++n) {
    prefix = preferred + std::to_string(n);
  }
  element.append_attribute(("xmlns:" + prefix).c_str()).set_value(uri);
  return prefix + ":";
}

}  // namespace parvello::office

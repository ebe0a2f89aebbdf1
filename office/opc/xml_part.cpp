#include "office/opc/xml_part.h"

#include <algorithm>
#include <cstring>

#include "office/opc/package.h"

namespace parvello::office {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// pugixml reads UTF-16 parts too but always writes UTF-8, so the declaration
// must say so.
void declare_utf8(pugi::xml_document& doc) {
  pugi::xml_node first = doc.first_child();
  if (first.type() != pugi::node_declaration) return;
  pugi::xml_attribute encoding = first.attribute("encoding");
  if (encoding && std::strcmp(encoding.value(), "UTF-8") != 0) encoding.set_value("UTF-8");
}

}  // namespace

XmlPart::XmlPart(std::string name, const std::string& bytes)
    : name_(std::move(name)), read_size_(bytes.size()) {
  pugi::xml_parse_result result = doc_.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!result) {
    throw OfficeError("The part " + name_ + " is not well-formed XML (" + result.description() +
                      " at byte " + std::to_string(result.offset) + ")");
  }
  if (!doc_.document_element()) throw OfficeError("The part " + name_ + " has no XML root element");
  declare_utf8(doc_);
}

XmlPart XmlPart::create(std::string name, const std::string& xml) {
  XmlPart part(std::move(name), xml);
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
  doc_.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.out);
}

const char* local_name(pugi::xml_node node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon == nullptr ? name : colon + 1;
}

std::string prefix_for(pugi::xml_node element, const char* uri, bool& found) {
  found = false;
  std::string prefix;
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (std::strcmp(attribute.value(), uri) != 0) continue;
    const char* name = attribute.name();
    if (std::strncmp(name, "xmlns:", 6) == 0) {
      found = true;
      return std::string(name + 6) + ":";
    }
    if (std::strcmp(name, "xmlns") == 0) found = true;
  }
  return prefix;
}

std::string declare_named_prefix(pugi::xml_node element, const char* uri, const char* preferred) {
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (std::strncmp(attribute.name(), "xmlns:", 6) == 0 &&
        std::strcmp(attribute.value(), uri) == 0) {
      return std::string(attribute.name() + 6) + ":";
    }
  }
  std::string prefix = preferred;
  for (int n = 1; element.attribute(("xmlns:" + prefix).c_str()); ++n) {
    prefix = preferred + std::to_string(n);
  }
  element.append_attribute(("xmlns:" + prefix).c_str()).set_value(uri);
  return prefix + ":";
}

}  // namespace parvello::office

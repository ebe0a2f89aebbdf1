#include "office/docx/docx_links.h"

#include <cstring>
#include <optional>

#include "core/text.h"
#include "office/docx/hyperlink_field.h"
#include "office/opc/package.h"
#include "office/opc/relationships.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

namespace {

// Relationship ids are in the transitional or the Strict namespace.
constexpr const char* kRelationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};

// Fields nest (a page number in a link's text); no document nests them this
// deep, and the text of a field deeper than this counts for the fields
// around it only.
constexpr std::size_t kMaxFieldNesting = 32;

bool named(pugi::xml_node node, const char* local) {
  return node.type() == pugi::node_element && std::strcmp(local_name(node), local) == 0;
}

// The attribute of that local name, under whatever prefix.
pugi::xml_attribute attribute_named(pugi::xml_node node, const char* local) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    const char* name = attribute.name();
    const char* colon = std::strchr(name, ':');
    if (std::strcmp(colon ? colon + 1 : name, local) == 0) return attribute;
  }
  return pugi::xml_attribute();
}

// The next node of a walk in document order, within `root`; iterative, so
// that no depth of nesting can exhaust the stack. Skips the children of
// `node` when `descend` is false.
pugi::xml_node next_in_walk(pugi::xml_node node, pugi::xml_node root, bool descend) {
  if (descend && node.first_child()) return node.first_child();
  while (node && node != root) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return pugi::xml_node();
}

std::string text_within(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node node = element.first_child(); node; node = next_in_walk(node, element, true)) {
    if (named(node, "t")) text += node.text().get();
  }
  return text;
}

// The attribute "r:id" under whatever prefix the part gives that namespace.
std::string relationship_attribute(pugi::xml_node root) {
  for (const char* uri : kRelationshipNamespaces) {
    bool found = false;
    std::string prefix = prefix_for(root, uri, found);
    if (found && !prefix.empty()) return prefix + "id";
  }
  return "r:id";
}

// A complex field being read: from its begin to its end.
struct OpenField {
  std::string instruction;
  bool in_result = false;  // past its separator: its text is what shows
  std::string text;
  long paragraph = 0;
};

class PartLinks {
 public:
  PartLinks(std::string where, std::vector<DocxLink>& links) : where_(std::move(where)), links_(links) {}

  // Reads one node of the walk; returns whether the walk goes into it.
  bool read(pugi::xml_node node, const std::optional<Relationships>& relationships, const std::string& id_attribute);

 private:
  void add_field(const std::string& instruction, std::string text, long paragraph) {
    if (auto target = hyperlink_field_target(instruction)) {
      links_.push_back({where_ + std::to_string(paragraph), std::move(text), *target, true});
    }
  }
  void field_char(pugi::xml_node node);

  std::string where_;
  std::vector<DocxLink>& links_;
  long paragraph_ = 0;
  std::vector<OpenField> fields_;
  std::size_t ignored_fields_ = 0;  // opened past kMaxFieldNesting, not yet closed
};

bool PartLinks::read(pugi::xml_node node, const std::optional<Relationships>& relationships,
                     const std::string& id_attribute) {
  if (named(node, "p")) ++paragraph_;
  if (named(node, "hyperlink") && node.attribute(id_attribute.c_str())) {
    const std::string id = node.attribute(id_attribute.c_str()).value();
    const std::string target = relationships ? relationships->target_of(id).value_or("") : "";
    links_.push_back({where_ + std::to_string(paragraph_), text_within(node), target, false});
    return false;
  }
  if (named(node, "fldSimple")) {
    add_field(attribute_named(node, "instr").value(), text_within(node), paragraph_);
    return false;
  }
  if (named(node, "fldChar")) field_char(node);
  if (named(node, "instrText") && !fields_.empty() && !fields_.back().in_result && ignored_fields_ == 0) {
    fields_.back().instruction += node.text().get();
  }
  if (named(node, "t")) {
    for (OpenField& field : fields_) {
      if (field.in_result) field.text += node.text().get();
    }
  }
  return true;
}

void PartLinks::field_char(pugi::xml_node node) {
  const std::string type = attribute_named(node, "fldCharType").value();
  if (type == "begin") {
    if (fields_.size() >= kMaxFieldNesting) {
      ++ignored_fields_;
    } else {
      fields_.push_back({"", false, "", paragraph_});
    }
  } else if (ignored_fields_ > 0) {
    if (type == "end") --ignored_fields_;
  } else if (fields_.empty()) {
    return;  // a separator or end without its begin
  } else if (type == "separate") {
    fields_.back().in_result = true;
  } else if (type == "end") {
    OpenField field = std::move(fields_.back());
    fields_.pop_back();
    add_field(field.instruction, std::move(field.text), field.paragraph);
  }
}

// Whether the part may hold a link: a hyperlink element or a HYPERLINK field
// (field names are in any letter case).
bool may_hold_links(const std::string& bytes) { return to_lower_ascii(bytes).find("hyperlink") != std::string::npos; }

void read_part_links(const Package& package, const std::string& part_name, const std::string& main_part,
                     std::vector<DocxLink>& links) {
  if (!package.has_part(part_name)) return;
  const std::string bytes = package.read_part(part_name);
  if (!may_hold_links(bytes)) return;
  std::optional<Relationships> relationships;
  std::optional<XmlPart> rels_part;
  const std::string rels_name = relationships_part_of(part_name);
  if (package.has_part(rels_name)) {
    rels_part.emplace(rels_name, package.read_part(rels_name));
    relationships.emplace(*rels_part, part_name, Conformance::transitional);
  }
  XmlPart part(part_name, bytes);
  pugi::xml_node root = part.root();
  const std::string id_attribute = relationship_attribute(root);
  PartLinks reader(part_name == main_part ? "Paragraph " : part_name + ", paragraph ", links);
  for (pugi::xml_node node = root; node;) {
    const bool descend = reader.read(node, relationships, id_attribute);
    node = next_in_walk(node, root, descend);
  }
}

bool is_xml_part(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && name != "[Content_Types].xml";
}

}  // namespace

std::vector<DocxLink> read_docx_links(const std::string& path) {
  const Package package = Package::open(path);
  std::string main_part;
  if (package.has_part("_rels/.rels")) {
    XmlPart package_rels_part("_rels/.rels", package.read_part("_rels/.rels"));
    main_part = Relationships(package_rels_part, "", Conformance::transitional)
                    .target_part(relationship_types::kOfficeDocument)
                    .value_or("");
  }
  std::vector<DocxLink> links;
  // The main part first, then the others in the order the archive holds them.
  std::vector<std::string> parts = {main_part};
  for (const std::string& name : package.part_names()) {
    if (name != main_part) parts.push_back(name);
  }
  for (const std::string& name : parts) {
    if (is_xml_part(name)) read_part_links(package, name, main_part, links);
  }
  return links;
}

}  // namespace parvello::office

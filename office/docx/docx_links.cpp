#include "office/docx/docx_links.h"

#include <cstring>

#include "office/opc/package.h"
#include "office/opc/relationships.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

namespace {

// Relationship ids are in the transitional or the Strict namespace.
constexpr const char* kRelationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};

bool named(pugi::xml_node node, const char* local) {
  return node.type() == pugi::node_element && std::strcmp(local_name(node), local) == 0;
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

void read_part_links(const Package& package, const std::string& part_name, const std::string& main_part,
                     std::vector<DocxLink>& links) {
  const std::string rels_name = relationships_part_of(part_name);
  if (!package.has_part(part_name) || !package.has_part(rels_name)) return;
  const std::string rels_bytes = package.read_part(rels_name);
  if (rels_bytes.find("/hyperlink\"") == std::string::npos) return;  // no hyperlink relationship
  XmlPart rels_part(rels_name, rels_bytes);
  Relationships relationships(rels_part, part_name, Conformance::transitional);
  XmlPart part(part_name, package.read_part(part_name));
  pugi::xml_node root = part.root();
  const std::string id_attribute = relationship_attribute(root);
  const std::string where = part_name == main_part ? "Paragraph " : part_name + ", paragraph ";
  long paragraph = 0;
  for (pugi::xml_node node = root; node;) {
    if (named(node, "p")) ++paragraph;
    const bool link = named(node, "hyperlink");
    if (link && node.attribute(id_attribute.c_str())) {
      const std::string id = node.attribute(id_attribute.c_str()).value();
      links.push_back({where + std::to_string(paragraph), text_within(node),
                       relationships.target_of(id).value_or("")});
    }
    node = next_in_walk(node, root, !link);
  }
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
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".xml") == 0) read_part_links(package, name, main_part, links);
  }
  return links;
}

}  // namespace parvello::office

/*
 * Works directly on the tree of a .rels part: list() reads it afresh on each call, while by_id_
 * maps ids to nodes of that same tree for lookups and edits. The constructor builds this index and
 * the id counter; add() and remove() keep tree and index in step and mark the part dirty. The
 * XmlPart is borrowed, so it must outlive the object.
 */
#include "office/opc/relationships.h"

#include <cstdlib>
#include <cstring>

#include "office/opc/package.h"

namespace parvello::office {

namespace {

constexpr const char* kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// The number N of an id "rIdN", or 0.
long id_number(const std::string& id) {
  // "rId12" gives 12; "rId", "rId5a" and "link1" give 0, because strtol has to consume everything
  // after the prefix.
  if (id.rfind("rId", 0) != 0 || id.size() == 3) return 0;
  char* end = nullptr;
  long n = std::strtol(id.c_str() + 3, &end, 10);
  return *end == '\0' ? n : 0;
}

bool is_external(pugi::xml_node rel) {
  return std::strcmp(rel.attribute("TargetMode").value(), "External") == 0;
}

}  // namespace

Relationships::Relationships(XmlPart& part, std::string source_part, Conformance conformance)
    : part_(&part), source_part_(std::move(source_part)), conformance_(conformance) {
  pugi::xml_node root = part.root();
  if (std::strcmp(local_name(root), "Relationships") != 0) {
    throw OfficeError("The part " + part.name() + " is not a relationships part");
  }
  // New entries take the prefix of the root element, whatever it is.
  element_name_ = std::string(root.name(), local_name(root)) + "Relationship";
  for (pugi::xml_node rel : root.children()) {
    if (std::strcmp(local_name(rel), "Relationship") != 0) continue;
    std::string id = rel.attribute("Id").value();
    by_id_[id] = rel;
    // Ids rId2 and rId7 leave the counter at 8; an id of another form counts as 0 and cannot lower
    // it.
    next_number_ = std::max(next_number_, id_number(id) + 1);
  }
}

std::string Relationships::empty_part_xml() {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<Relationships xmlns=\"" + kPackageRelationshipsNamespace + "\"/>";
}

std::vector<Relationship> Relationships::list() const {
  std::vector<Relationship> entries;
  for (pugi::xml_node rel : part_->root().children()) {
    if (rel.type() != pugi::node_element || std::strcmp(local_name(rel), "Relationship") != 0) continue;
    entries.push_back({rel.attribute("Id").value(), rel.attribute("Type").value(),
                       rel.attribute("Target").value(), is_external(rel)});
  }
  return entries;
}

std::optional<std::string> Relationships::target_part(const OoxmlName& type) const {
  for (const Relationship& rel : list()) {
    // External entries are skipped because their target is not a part of the package.
    if (!rel.external && type.matches(rel.type)) return part_of(rel);
  }
  return std::nullopt;
}

std::string Relationships::part_of(const Relationship& relationship) const {
  return resolve_part_target(source_part_, relationship.target);
}

std::optional<std::string> Relationships::target_of(const std::string& id) const {
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return std::nullopt;
  // An entry without a Target attribute gives an empty string, not nullopt.
  return std::string(it->second.attribute("Target").value());
}

std::string Relationships::add(const OoxmlName& type, const std::string& target, bool external) {
  std::string id;
  do {
    // The counter only rises, so this object does not hand out the id of a removed relationship
    // again.
    id = "rId" + std::to_string(next_number_++);
  } while (by_id_.count(id) != 0);
  pugi::xml_node rel = part_->root().append_child(element_name_.c_str());
  rel.append_attribute("Id").set_value(id.c_str());
  rel.append_attribute("Type").set_value(type.in(conformance_));
  rel.append_attribute("Target").set_value(target.c_str());
  if (external) rel.append_attribute("TargetMode").set_value("External");
  by_id_[id] = rel;
  part_->mark_dirty();
  return id;
}

void Relationships::set_target(const std::string& id, const std::string& target) {
  auto it = by_id_.find(id);
  if (it == by_id_.end()) throw OfficeError("No relationship " + id + " in " + part_->name());
  it->second.attribute("Target").set_value(target.c_str());
  part_->mark_dirty();
}

void Relationships::remove(const std::string& id) {
  auto it = by_id_.find(id);
  // An unknown id is not an error and leaves the dirty flag as it was.
  if (it == by_id_.end()) return;
  part_->root().remove_child(it->second);
  by_id_.erase(it);
  part_->mark_dirty();
}

}  // namespace parvello::office

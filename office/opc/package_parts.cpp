/*
 * Keeps an editable layer over an opened archive: parts_ holds the trees parsed so far,
 * relationships_ holds views onto the .rels trees among them, and removed_ hides archive entries.
 * Lookups use the archive's spelling of a name and consult parts_ before the archive, so edits win
 * over stored bytes. Edits only mark trees dirty; write() collects the dirty ones and passes them
 * to Package together with removed_. After a successful write, reopen() resets the dirty flags and
 * the removals.
 */
#include "office/opc/package_parts.h"

#include <cstring>

#include "core/text.h"
#include "office/opc/content_types.h"

namespace parvello::office {

namespace {

constexpr const char* kPackageRelationships = "_rels/.rels";
constexpr const char* kVbaProjectContentType = "application/vnd.ms-office.vbaProject";

// Removes the Default entries that give an extension the macro project's
// content type; no part of that type is left.
void drop_macro_defaults(XmlPart& content_types) {
  pugi::xml_node root = content_types.root();
  for (pugi::xml_node entry = root.first_child(); entry;) {
    // The next sibling is taken first, since a removed node can no longer lead to it.
    pugi::xml_node next = entry.next_sibling();
    if (std::strcmp(local_name(entry), "Default") == 0 &&
        std::strcmp(entry.attribute("ContentType").value(), kVbaProjectContentType) == 0) {
      root.remove_child(entry);
      content_types.mark_dirty();
    }
    entry = next;
  }
}

}  // namespace

PackageParts::PackageParts(const std::string& path) : package_(Package::open(path)) {
  conformance_ = read_conformance();
}

// Uses a throwaway Relationships rather than relationships(), which would cache an object built
// before the package's class is known. The parsed tree stays in parts_ for later use. One
// officeDocument entry of the Strict type decides for Strict; without one, or without _rels/.rels,
// the package counts as Transitional.
Conformance PackageParts::read_conformance() {
  if (!has_part(kPackageRelationships)) return Conformance::transitional;
  Relationships probe(part(kPackageRelationships), "", Conformance::transitional);
  for (const Relationship& rel : probe.list()) {
    if (rel.type == relationship_types::kOfficeDocument.strict) return Conformance::strict;
  }
  return Conformance::transitional;
}

std::optional<std::string> PackageParts::main_part() {
  if (!has_part(kPackageRelationships)) return std::nullopt;
  return relationships("").target_part(relationship_types::kOfficeDocument);
}

bool PackageParts::has_part(const std::string& name) const {
  const std::string key = stored(name);
  if (parts_.count(key) != 0) return true;
  // A removed part still sits in the open archive, so removed_ has to veto it.
  return package_.has_part(key) && removed_.count(key) == 0;
}

XmlPart& PackageParts::part(const std::string& name) {
  const std::string key = stored(name);
  auto found = parts_.find(key);
  if (found != parts_.end()) return *found->second;
  if (removed_.count(key) != 0) throw OfficeError("The package has no part " + name);
  auto parsed = std::make_unique<XmlPart>(key, package_.read_part(key));
  // The tree lives behind a unique_ptr, so references handed out survive later insertions into the
  // map.
  return *parts_.emplace(key, std::move(parsed)).first->second;
}

XmlPart& PackageParts::add_part(const std::string& name, const std::string& xml, const char* content_type) {
  auto created = std::make_unique<XmlPart>(XmlPart::create(name, xml));
  XmlPart& result = *created;
  parts_[name] = std::move(created);
  // A name removed earlier may come back; its removal must not reach save_as along with the new
  // bytes.
  removed_.erase(name);
  ensure_content_type_override(content_types(), name, content_type);
  return result;
}

std::string PackageParts::free_part_name(const std::string& folder, const std::string& stem,
                                         const std::string& extension) const {
  std::string name = folder + stem + extension;
  // With styles.xml and styles1.xml taken, n = 2 yields styles2.xml. The name of a removed part
  // counts as free.
  for (int n = 1; has_part(name); ++n) name = folder + stem + std::to_string(n) + extension;
  return name;
}

void PackageParts::remove_part(const std::string& name) {
  for (const std::string& doomed : {stored(name), stored(relationships_part_of(name))}) {
    if (!package_.has_part(doomed) && parts_.count(doomed) == 0) continue;
    parts_.erase(doomed);
    // An archived part needs this entry to stay out of the saved file; one that exists only in
    // parts_ is gone once erased.
    if (package_.has_part(doomed)) removed_.insert(doomed);
    drop_content_type_override(content_types(), doomed);
  }
  // The cached view points at the .rels tree erased above, so it must go too.
  relationships_.erase(stored(name));
}

Relationships& PackageParts::relationships(const std::string& name) {
  const std::string part_name = stored(name);
  auto found = relationships_.find(part_name);
  if (found != relationships_.end()) return *found->second;
  const std::string rels_name = stored(relationships_part_of(part_name));
  if (!has_part(rels_name)) {
    // Not dirty: written only once a relationship is added.
    parts_.emplace(rels_name, std::make_unique<XmlPart>(rels_name, Relationships::empty_part_xml()));
  }
  auto made = std::make_unique<Relationships>(part(rels_name), part_name, conformance_);
  return *relationships_.emplace(part_name, std::move(made)).first->second;
}

XmlPart& PackageParts::content_types() { return part(kContentTypesPart); }

void PackageParts::drop_macros(const std::string& main_part, const char* plain_main_type) {
  Relationships& main_relationships = relationships(main_part);
  // list() returns a copy, so entries can be removed inside the loop.
  for (const Relationship& rel : main_relationships.list()) {
    if (rel.external || !relationship_types::kVbaProject.matches(rel.type)) continue;
    const std::string project = main_relationships.part_of(rel);
    main_relationships.remove(rel.id);
    // The project's own relationships name its signatures.
    if (has_part(relationships_part_of(project))) {
      Relationships& signatures = relationships(project);
      for (const Relationship& signature : signatures.list()) {
        if (!signature.external) remove_part(signatures.part_of(signature));
      }
    }
    // Comes after the signatures, because removing the project also drops the relationships that
    // lead to them.
    remove_part(project);
  }
  XmlPart& types = content_types();
  drop_macro_defaults(types);
  for (pugi::xml_node entry : types.root().children()) {
    if (std::strcmp(local_name(entry), "Override") != 0) continue;
    // Override names are absolute ("/word/document.xml"), hence the added slash.
    if (!equals_ignore_case_ascii(entry.attribute("PartName").value(), "/" + main_part)) continue;
    pugi::xml_attribute type = entry.attribute("ContentType");
    if (std::strcmp(type.value(), plain_main_type) == 0) continue;
    type.set_value(plain_main_type);
    types.mark_dirty();
  }
}

// Clears no dirty flag and no removal, so a second write carries the same changes.
void PackageParts::write(Env& env, const std::string& target, Replace replace) const {
  std::map<std::string, std::string> changed;
  for (const auto& [name, xml] : parts_) {
    if (xml->dirty()) changed.emplace(name, xml->serialize());
  }
  package_.save_as(env, target, replace, changed, removed_);
}

void PackageParts::reopen(const std::string& path) {
  // Opening comes first: if it throws, the dirty flags and removals are still in place. The parsed
  // trees are kept, so references to them stay valid.
  package_ = Package::open(path);
  for (auto& [name, xml] : parts_) xml->mark_clean();
  removed_.clear();
}

}  // namespace parvello::office

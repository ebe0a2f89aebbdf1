// The relationships of one package part (its _rels/<name>.rels part).
//
// A package says where its parts are only through relationships: the main
// document part is the target of the package's officeDocument relationship,
// the notes and styles are targets of the main part's relationships, and a
// hyperlink's address is the target of an external relationship that the
// hyperlink element names by id. Nothing here assumes a fixed part name.
//
// Types are matched in both conformance classes (conformance.h); a
// relationship we add takes the type of the package's own class.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "office/opc/conformance.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // as written
  bool external = false;
};

class Relationships {
 public:
  // `part` is the .rels part; `source_part` the part whose relationships it
  // holds ("" for the package itself). Throws OfficeError when `part` is
  // not a relationships part.
  Relationships(XmlPart& part, std::string source_part, Conformance conformance);

  // The empty relationships part, for a part that has none yet.
  static std::string empty_part_xml();

  // Every relationship, in the part's order.
  std::vector<Relationship> list() const;

  // The part that the first internal relationship of `type` targets.
  std::optional<std::string> target_part(const OoxmlName& type) const;

  // The part an internal relationship targets ("word/footnotes.xml").
  std::string part_of(const Relationship& relationship) const;

  // The target of relationship `id` as written, or nothing when there is none.
  std::optional<std::string> target_of(const std::string& id) const;

  // Adds a relationship and returns its new, unused id.
  std::string add(const OoxmlName& type, const std::string& target, bool external);
  void remove(const std::string& id);
  // Points relationship `id` at `target`; throws OfficeError when there is none.
  void set_target(const std::string& id, const std::string& target);

 private:
  XmlPart* part_;
  std::string source_part_;
  Conformance conformance_;
  std::string element_name_;  // "Relationship" with the part's own prefix
  std::unordered_map<std::string, pugi::xml_node> by_id_;
  long next_number_ = 1;
};

}  // namespace parvello::office

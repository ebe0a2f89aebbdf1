// The relationships of one package part (its _rels/<name>.rels part).
//
// A package says where its parts are only through relationships: the main
// document part is the target of the package's officeDocument relationship,
// the notes and styles are targets of the main part's relationships, and a
// hyperlink's address is the target of an external relationship that the
// hyperlink element names by id. Nothing here assumes a fixed part name.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "office/opc/xml_part.h"

namespace parvello::office {

namespace relationship_types {
inline constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr const char* kStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kFootnotes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr const char* kEndnotes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline constexpr const char* kHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
}  // namespace relationship_types

class Relationships {
 public:
  // `part` is the .rels part; `source_part` the part whose relationships it
  // holds ("" for the package itself).
  Relationships(XmlPart& part, std::string source_part);

  // The empty relationships part, for a part that has none yet.
  static std::string empty_part_xml();

  // The part that the first internal relationship of `type` targets.
  std::optional<std::string> target_part(const char* type) const;

  // The target of relationship `id` as written, or nothing when there is none.
  std::optional<std::string> target_of(const std::string& id) const;

  // Adds a relationship and returns its new, unused id.
  std::string add(const char* type, const std::string& target, bool external);
  void remove(const std::string& id);
  // Removes every relationship of `type`; returns the parts they targeted.
  std::vector<std::string> remove_type(const char* type);
  // Every part that an internal relationship targets.
  std::vector<std::string> target_parts() const;

 private:
  XmlPart* part_;
  std::string source_part_;
  std::string element_name_;  // "Relationship" with the part's own prefix
  std::unordered_map<std::string, pugi::xml_node> by_id_;
  long next_number_ = 1;
};

}  // namespace parvello::office

#include "office/opc/content_types.h"

#include <cstring>

#include "core/text.h"

namespace parvello::office {

void ensure_content_type_override(XmlPart& content_types, const std::string& part_name,
                                  const char* content_type) {
  const std::string wanted = "/" + part_name;
  pugi::xml_node root = content_types.root();
  for (pugi::xml_node entry : root.children()) {
    if (std::strcmp(local_name(entry), "Override") != 0) continue;
    // Part names compare without regard to ASCII case.
    if (equals_ignore_case_ascii(entry.attribute("PartName").value(), wanted)) return;
  }
  std::string element = root.name();
  element = element.substr(0, element.size() - std::strlen(local_name(root))) + "Override";
  pugi::xml_node entry = root.append_child(element.c_str());
  entry.append_attribute("PartName").set_value(wanted.c_str());
  entry.append_attribute("ContentType").set_value(content_type);
  content_types.mark_dirty();
}

void drop_content_type_override(XmlPart& content_types, const std::string& part_name) {
  const std::string wanted = "/" + part_name;
  pugi::xml_node root = content_types.root();
  for (pugi::xml_node entry = root.first_child(); entry;) {
    pugi::xml_node next = entry.next_sibling();
    if (std::strcmp(local_name(entry), "Override") == 0 &&
        equals_ignore_case_ascii(entry.attribute("PartName").value(), wanted)) {
      root.remove_child(entry);
      content_types.mark_dirty();
    }
    entry = next;
  }
}

}  // namespace parvello::office

/*
 * Finds, inserts and counts child elements by local name, so callers need not know which prefix a
 * file uses. ensure_child reuses what find_child returns and otherwise names the new element with
 * its parent's prefix.
 */
#include "office/opc/xml_order.h"

#include <algorithm>
#include <cstring>

#include "office/opc/xml_part.h"

namespace parvello::office {

std::string prefix_of(pugi::xml_node element) {
  const char* name = element.name();
  const char* colon = std::strchr(name, ':');
  // In "x:worksheet" the colon is at offset 1; the + 1 keeps it, giving "x:".
  return colon == nullptr ? "" : std::string(name, static_cast<std::size_t>(colon - name) + 1);
}

pugi::xml_node find_child(pugi::xml_node parent, const char* local) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && std::strcmp(local_name(child), local) == 0) return child;
  }
  return {};
}

pugi::xml_node ensure_child(pugi::xml_node parent, const char* local,
                            const std::vector<const char*>& order) {
  if (pugi::xml_node existing = find_child(parent, local)) return existing;
  auto rank = [&](const char* name) -> long {
    auto it = std::find_if(order.begin(), order.end(),
                           [&](const char* o) { return std::strcmp(o, name) == 0; });
    return it == order.end() ? -1 : it - order.begin();
  };
  const long own = rank(local);
  const std::string name = prefix_of(parent) + local;
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    long other = rank(local_name(child));
    // With order a, b, c and children a, c, a new b (rank 1) passes a (0) and goes before c (2).
    // Unlisted children rank -1 and never stop the search. If local itself is unlisted, own >= 0
    // fails and it is appended.
    if (own >= 0 && other > own) return parent.insert_child_before(name.c_str(), child);
  }
  return parent.append_child(name.c_str());
}

void update_count(pugi::xml_node list, const char* item) {
  long count = 0;
  for (pugi::xml_node child : list.children()) {
    if (child.type() == pugi::node_element && std::strcmp(local_name(child), item) == 0) ++count;
  }
  pugi::xml_attribute attribute = list.attribute("count");
  // An empty list still gets the attribute, with the value 0.
  if (!attribute) attribute = list.append_attribute("count");
  attribute.set_value(count);
}

}  // namespace parvello::office

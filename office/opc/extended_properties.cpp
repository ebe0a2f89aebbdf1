#include "office/opc/extended_properties.h"

#include <cstring>

namespace parvello::office {

namespace {

pugi::xml_node find_base(pugi::xml_node root) {
  for (pugi::xml_node child : root.children()) {
    if (std::strcmp(local_name(child), "HyperlinkBase") == 0) return child;
  }
  return pugi::xml_node();
}

}  // namespace

std::string new_extended_properties_xml(Conformance conformance) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<Properties xmlns=\"" + namespaces::kExtendedProperties.in(conformance) + "\"/>";
}

std::string hyperlink_base(const XmlPart& app) { return find_base(app.root()).text().get(); }

void set_hyperlink_base(XmlPart& app, const std::string& base) {
  pugi::xml_node root = app.root();
  pugi::xml_node element = find_base(root);
  if (base.empty()) {
    if (!element) return;
    root.remove_child(element);
  } else {
    if (!element) {
      // The element takes the prefix of the root (usually none).
      std::string name = root.name();
      name = name.substr(0, name.size() - std::strlen(local_name(root))) + "HyperlinkBase";
      element = root.append_child(name.c_str());
    } else if (base == element.text().get()) {
      return;
    }
    element.text().set(base.c_str());
  }
  app.mark_dirty();
}

}  // namespace parvello::office

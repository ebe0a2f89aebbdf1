// docProps/app.xml, the extended properties of a package: here only its
// "Hyperlink base", the folder that relative hyperlinks are resolved against.
#pragma once

#include <string>

#include "office/opc/conformance.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

inline constexpr const char* kExtendedPropertiesContentType =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";

// An empty docProps/app.xml in the names of `conformance`.
std::string new_extended_properties_xml(Conformance conformance);

std::string hyperlink_base(const XmlPart& app);

// Writes <HyperlinkBase>; the empty text removes it.
void set_hyperlink_base(XmlPart& app, const std::string& base);

}  // namespace parvello::office

// [Content_Types].xml: the content type of every part of a package.
//
// A part we add (a styles part, docProps/app.xml) needs an Override entry, or
// readers ignore it.
#pragma once

#include <string>

#include "office/opc/xml_part.h"

namespace parvello::office {

inline constexpr const char* kContentTypesPart = "[Content_Types].xml";

// Adds an Override for `part_name` ("word/styles.xml") unless one is there.
void ensure_content_type_override(XmlPart& content_types, const std::string& part_name,
                                  const char* content_type);

// Removes every Override for `part_name`.
void drop_content_type_override(XmlPart& content_types, const std::string& part_name);

}  // namespace parvello::office

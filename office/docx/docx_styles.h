// The "Hyperlink" character style that every hyperlink we add carries.
//
// Word applies it to its hyperlinks, and LibreOffice exports a link to PDF
// only when its text carries a character style, so a document that lacks the
// style gets the standard definition (blue 0563C1, single underline).
#pragma once

#include <string>

#include "office/opc/conformance.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

inline constexpr const char* kStylesContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";

// The style id of the document's hyperlink character style, found by its
// name "Hyperlink" (ids are localised by some Word versions) or added.
std::string ensure_hyperlink_style(XmlPart& styles);

// An empty styles part in the names of `conformance`, for a document that
// has no styles part at all (the hyperlink style is then added to it).
std::string new_styles_part_xml(Conformance conformance);

}  // namespace parvello::office

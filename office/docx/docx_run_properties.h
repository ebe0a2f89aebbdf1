// Run properties (w:rPr) written the way Word expects them.
//
// The children of w:rPr have a fixed order in the schema and Word rejects a
// document whose order is wrong, so every property goes to its place.
#pragma once

#include <pugixml.hpp>

#include <string>

#include "office/docx/docx_text.h"

namespace parvello::office {

// The character style of a run (w:rStyle).
void set_run_style(const WordNames& names, pugi::xml_node run, const std::string& style_id);
// Removes the run's character style when it is `style_id`.
void clear_run_style(const WordNames& names, pugi::xml_node run, const std::string& style_id);

// w:color: "0000FF", or "auto".
void set_run_color(const WordNames& names, pugi::xml_node run, const std::string& rgb);
// w:u: "single", "none", ...
void set_run_underline(const WordNames& names, pugi::xml_node run, const char* kind);

// Word colour values are BGR (16711680 is blue); -16777216 is "automatic".
// Throws OfficeError for a value that is neither.
std::string rgb_of_word_color(long bgr);

}  // namespace parvello::office

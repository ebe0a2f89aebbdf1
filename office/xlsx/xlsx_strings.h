// The text of spreadsheet cells: the shared-strings table and the string
// items that it and inline strings are made of.
//
// A string item is either one <t> or a run of rich-text pieces <r><t>; its
// text is the pieces joined, phonetic guides (<rPh>) left out. Characters XML
// cannot carry, such as a carriage return, are written "_x000D_"; a literal
// "_x" sequence is protected as "_x005F_x...". Both directions are here.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace parvello::office {

// "_x000D_" -> "\r"; "_x005F_" before "x" -> "_".
std::string decode_escaped_text(std::string_view text);
// The inverse: control characters and literal "_xHHHH_" sequences escaped.
std::string encode_escaped_text(std::string_view text);

// The text of a string item (<si> or <is>).
std::string string_item_text(pugi::xml_node item);

// Writes `text` into the empty string item `item` as one <t> (with
// xml:space="preserve" when whitespace at either end must survive). `prefix`
// is the element prefix of the part ("" or "x:").
void write_string_item(pugi::xml_node item, std::string_view text, const std::string& prefix);

// The shared-strings part, read once: index -> text.
std::vector<std::string> read_shared_strings(const pugi::xml_document& doc);

}  // namespace parvello::office

// HYPERLINK fields: links that a Word document holds as a field code
// instead of a hyperlink element.
//
// A field's instruction is a field name followed by arguments and switches:
//   HYPERLINK "Exhibits/Ex. 5.pdf" \l "page=3" \o "tip"
// An argument is a word or a quoted text, in which "\\" stands for a
// backslash and "\"" for a quote (Word doubles the backslashes of a
// Windows path, quoted or not). The first argument is the target, as
// typed (not a URI reference); \l names a location in it, \o a tip, \t a
// frame; \m and \n take nothing.
//
//   hyperlink_field_target(instruction)
//     the target, with "#" and the location when \l gives one
//     ("Exhibits/Ex. 5.pdf#page=3"); none for another field, or for a
//     HYPERLINK field without a target (a link to a bookmark of the
//     document itself)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvello::office {

std::optional<std::string> hyperlink_field_target(std::string_view instruction);

}  // namespace parvello::office

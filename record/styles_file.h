// Styles files: record styles written as JSON, the built-in ones
// (record/styles.json, compiled into the library) and a user's own
// (--styles FILE), which adds styles or overrides built-in ones by name.
//
//   {"styles": [
//     {"name": "ROA", "description": "Record on appeal", "court": "Fifth Circuit",
//      "example": "ROA.123",
//      "pattern": "(?<![\\w.])ROA\\.(?<page>\\d+)(?!\\w)",
//      "page_labels": ["ROA.{page}"], "stamps": ["ROA.{page}"],
//      "file_names": ["ROA.{first}-{last}.pdf"]}]}
//
// Fields of a style: name (letters, digits, "_"; a letter first),
// description, example, pattern (required); court, kind ("record", the
// default, or "transcript"), page_labels, stamps, file_names (lists of
// templates, page_template.h; a record style needs at least one, a
// transcript style takes none) and comment (ignored). The pattern is a PCRE2
// pattern with the groups of record_style.h; it must not be able to match an
// empty text, and it must find the style's example.
//
// Entry points:
//   load_styles(user_file)       the built-in styles with the user's file over
//                                them; invalid_argument naming the file, the
//                                style and the fault
//   parse_styles(json, source)   the styles of one file's text; the same errors
//   builtin_styles_json()        the text of record/styles.json
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "record/record_style.h"

namespace parvello::record {

Result<StyleSet> load_styles(const std::optional<std::string>& user_file);

Result<std::vector<RecordStyle>> parse_styles(std::string_view json_text, const std::string& source);

std::string_view builtin_styles_json();

}  // namespace parvello::record

// Finding record and transcript citations in one text unit (a paragraph, a
// footnote, a cell) by a style's pattern.
//
// Citations come in text order and never overlap (the pattern's leftmost
// matches). A number too long to be a page is no citation. A range's last
// page is written in full ("ROA.123–25" ends at 125); a range that does not
// run forwards has none. Only the first page is linked.
//
// Entry point:
//   find_record_citations(style, text)  every citation of the style; never fails
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_style.h"

namespace parvello::record {

struct RecordCitation {
  std::size_t start = 0;  // byte offset in the text unit
  std::size_t end = 0;    // one past the last byte
  std::string text;       // as written: "1-ER-234–36"
  std::string style;      // the style's name: "ER"
  std::optional<long long> volume;
  std::string record_case;             // "19-40145"; empty when none is cited
  long long page = 0;
  std::optional<long long> last_page;  // of a range
  std::optional<long long> line;       // of a transcript
  std::string transcript;              // a transcript's short name: "Smith Dep."
};

std::vector<RecordCitation> find_record_citations(const RecordStyle& style, std::string_view text);

}  // namespace parvello::record

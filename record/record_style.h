// Record styles: the named forms in which a brief cites the record on appeal
// or a transcript ("ROA.123", "1-ER-234", "Smith Dep. 23:14"), as data.
//
// A style is a citation pattern with named groups and, for a record style,
// how its pages are found in the record folder: page-label templates, stamp
// templates and file-name templates (page_template.h), tried in that order.
// A transcript style finds its pages in the transcript the citation names
// (transcripts.h) and has no templates.
//
// The pattern's named groups:
//   page    the cited page (required)
//   volume  the volume, where the record has several ("1-ER-234")
//   case    the case whose record is cited ("ROA.19-40145.123")
//   end     the last page of a range ("ROA.123–25"); a range links its first page
//   line    a transcript's line ("23:14")
//   name    a transcript's short name ("Smith Dep."; transcript styles only)
//
// The built-in styles and a user's styles file are read by styles_file.h;
// a StyleSet holds the styles in force.
//
// Entry points:
//   StyleSet::find(name)     the style of that name (letter case ignored), or null
//   StyleSet::select(names)  the named styles, or invalid_argument naming the
//                            unknown one and listing the styles there are
//   written_page(style, numbers)  a page as the style writes it on a label
//                            ("ROA.123", "1-ER-234"), or none when no
//                            template of the style writes those numbers
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/regex.h"
#include "core/status.h"
#include "record/page_template.h"

namespace parvello::record {

enum class StyleKind { record, transcript };

// The source of the styles compiled in; a user's styles are "Styles file {path}".
inline constexpr std::string_view kBuiltInStyles = "built-in styles";

struct RecordStyle {
  std::string name;         // what --style takes: "ROA"
  std::string description;  // "Record on appeal"
  std::string court;        // "Fifth Circuit"; empty when the form is not one court's
  std::string example;      // "ROA.123"
  StyleKind kind = StyleKind::record;
  Regex pattern;            // letter case kept unless the pattern says (?i)
  std::vector<PageTemplate> page_labels;
  std::vector<PageTemplate> stamps;
  std::vector<PageTemplate> file_names;
  std::string source;       // kBuiltInStyles, or the styles file that defined it
  std::string definition;   // the style as written, compact JSON: what an index built for it depends on
};

class StyleSet {
 public:
  StyleSet() = default;
  explicit StyleSet(std::vector<RecordStyle> styles) : styles_(std::move(styles)) {}

  // The built-in styles in their order, a user's overrides in their place,
  // then the user's new styles in the file's order.
  const std::vector<RecordStyle>& styles() const { return styles_; }

  const RecordStyle* find(std::string_view name) const;
  Result<std::vector<RecordStyle>> select(const std::vector<std::string>& names) const;

 private:
  std::vector<RecordStyle> styles_;
};

// The first page-label template that writes exactly these numbers, else
// the first such stamp template.
std::optional<std::string> written_page(const RecordStyle& style, const PageNumbers& numbers);

}  // namespace parvello::record

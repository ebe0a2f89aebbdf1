/*
 * Looks up styles by name and writes a page's numbers in a style's own form. Selection goes
 * through the same lookup, so it ignores letter case too, and it hands back copies.
 */
#include "record/record_style.h"

#include "core/text.h"

namespace parvello::record {

// The pointer leads into styles_, so it must not be used after the set is gone.
const RecordStyle* StyleSet::find(std::string_view name) const {
  for (const RecordStyle& style : styles_) {
    if (equals_ignore_case_ascii(style.name, name)) return &style;
  }
  return nullptr;
}

Result<std::vector<RecordStyle>> StyleSet::select(const std::vector<std::string>& names) const {
  std::vector<RecordStyle> selected;
  for (const std::string& name : names) {
    const RecordStyle* style = find(name);
    if (style == nullptr) {
      std::string known;
      for (const RecordStyle& s : styles_) known += (known.empty() ? "" : ", ") + s.name;
      return Status::invalid_argument("Unknown citation style \"" + name + "\" (the styles are " + known + ")");
    }
    // Two spellings such as "roa" and "ROA" find the same style; it is kept once, at the place
    // where it was first asked for.
    bool already = false;
    for (const RecordStyle& s : selected) already = already || s.name == style->name;
    if (!already) selected.push_back(*style);
  }
  return selected;
}

std::optional<std::string> written_page(const RecordStyle& style, const PageNumbers& numbers) {
  for (const std::vector<PageTemplate>* templates : {&style.page_labels, &style.stamps}) {
    for (const PageTemplate& candidate : *templates) {
      if (std::optional<std::string> written = candidate.written(numbers)) return written;
    }
  }
  return std::nullopt;
}

}  // namespace parvello::record

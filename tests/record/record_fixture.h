// What the record tests share: a record folder and a cache folder of their
// own, the built-in styles, and citations found as a brief writes them.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "record/record_citations.h"
#include "record/styles_file.h"
#include "tests/record/record_pdfs.h"
#include "tests/support/temp_folder.h"

namespace parvello::record {

inline std::vector<RecordStyle> builtin_styles(const std::vector<std::string>& names) {
  Result<StyleSet> all = load_styles(std::nullopt);
  if (!all.ok()) throw std::runtime_error(all.status().message());
  Result<std::vector<RecordStyle>> chosen = all->select(names);
  if (!chosen.ok()) throw std::runtime_error(chosen.status().message());
  return *chosen;
}

// The one citation `text` holds in `style`.
inline RecordCitation citation(const std::vector<RecordStyle>& styles, const std::string& style,
                               const std::string& text) {
  for (const RecordStyle& s : styles) {
    if (s.name != style) continue;
    std::vector<RecordCitation> found = find_record_citations(s, text);
    if (found.size() != 1) throw std::runtime_error("not one citation: " + text);
    return found.front();
  }
  throw std::runtime_error("no style " + style);
}

}  // namespace parvello::record

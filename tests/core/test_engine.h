// A citation engine of either kind on a folder, with the trace off, so the
// recognition rules can be tested without any Office application.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/citation_engine.h"
#include "core/trace.h"

namespace parvello::testing {

class TestEngine : public CitationEngine {
 public:
  explicit TestEngine(LinkerKind kind, std::string folder = "") : CitationEngine(kind) {
    set_trace_enabled(false);
    if (!folder.empty()) set_target_folder(folder);
  }

  // The file names of an exhibit match result, in order.
  std::vector<std::string> matched_names(std::string_view reference) const {
    std::vector<std::string> names;
    for (const MatchItem& item : find_matching_files(reference)) {
      const std::string& path = std::get<std::string>(item);
      names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return names;
  }
};

}  // namespace parvello::testing

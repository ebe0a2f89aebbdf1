// WordAutoLinkerCOM: the Word linker.
//
// It owns one hidden Word application and one chosen document at a time, and
// turns the citations of a working copy of that document into hyperlinks.
// Recognition and matching come from CitationEngine (the Word variant); this
// class adds the Word state and the link path relative to the chosen document.
#pragma once

#include <optional>
#include <string>

#include "core/citation_engine.h"

namespace parvello {

class WordAutoLinkerCOM : public CitationEngine {
 public:
  WordAutoLinkerCOM();

  bool bates_mode = false;
  std::optional<std::string> doc_folder;
  std::optional<std::string> original_doc_path;

  void set_bates_mode(bool enabled, const std::string& prefix = "");

  // The link path of a target file, relative to the chosen document's folder.
  std::string get_relative_path_from_original_doc(const std::string& file_path) const;

 protected:
  bool in_bates_mode() const override { return bates_mode; }
};

}  // namespace parvello

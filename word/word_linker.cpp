#include "word/word_linker.h"

#include "core/link_paths.h"
#include "core/text.h"

namespace parvello {

WordAutoLinkerCOM::WordAutoLinkerCOM() : CitationEngine(LinkerKind::word) {}

void WordAutoLinkerCOM::set_bates_mode(bool enabled, const std::string& prefix) {
  bates_mode = enabled;
  bates_prefix = trim(prefix);
  if (enabled) build_bates_pdf_map();
}

std::string WordAutoLinkerCOM::get_relative_path_from_original_doc(const std::string& file_path) const {
  return word_link_path(original_doc_path, doc_folder, file_path, native_path_style());
}

}  // namespace parvello

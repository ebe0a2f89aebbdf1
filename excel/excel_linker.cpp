#include "excel/excel_linker.h"

#include "core/link_paths.h"
#include "core/text.h"
#include "office/pdf/pdf_page_count.h"

namespace parvello {

ExcelAutoLinker::ExcelAutoLinker(UserPrompts& prompts, excel::ApplicationFactory factory)
    : CitationEngine(LinkerKind::excel), prompts_(&prompts), factory_(std::move(factory)) {
  set_page_counter(office::pdf_page_count);
}

void ExcelAutoLinker::set_mode(const std::string& new_mode, const std::string& prefix) {
  mode = new_mode;
  bates_prefix = trim(prefix);
  if (mode == "bates" && target_folder) build_bates_pdf_map();
}

std::string ExcelAutoLinker::get_relative_path_for_excel(const std::string& file_path) const {
  return excel_link_path(original_excel_path, excel_file_path, file_path, native_path_style());
}

}  // namespace parvello

// The Excel linker's settings: the mode and Bates prefix, the folder, the page
// example, the link style and the column, and the link path of a target.
#include "excel/excel_linker.h"

#include "core/text.h"
#include "core/trace.h"
#include "office/pdf/pdf_link_list.h"

namespace parvello {

ExcelAutoLinker::ExcelAutoLinker(UserPrompts& prompts, excel::ApplicationFactory factory)
    : CitationEngine(LinkerKind::excel), prompts_(&prompts), factory_(std::move(factory)) {
  set_page_counter(office::pdf_page_count);
}

Status ExcelAutoLinker::configure(const LinkSettings& settings) {
  set_black_hyperlinks(settings.hidden_links);
  return CitationEngine::configure(settings);
}

void ExcelAutoLinker::set_mode(const std::string& new_mode, const std::string& prefix) {
  set_link_mode(new_mode == "bates" ? LinkMode::bates : LinkMode::exhibit, prefix);
  if (in_bates_mode() && target_folder()) build_bates_pdf_map();
}

void ExcelAutoLinker::set_black_hyperlinks(bool use_black) {
  use_black_hyperlinks_ = use_black;
  trace(std::string("Black hyperlinks mode: ") + (use_black ? "enabled" : "disabled"));
}

void ExcelAutoLinker::select_column(long index) {
  selected_column_index_ = index;
  selected_column_letter_ = get_column_letter(index);
}

std::string ExcelAutoLinker::get_relative_path_for_excel(const std::string& file_path) const {
  return excel_link_path(original_excel_path_, excel_file_path_, file_path, native_path_style());
}

}  // namespace parvello

// Re-targeting the links of the scanned column to the folder the workbook
// (or its PDF) is saved in.
//
// The scan links every cell relative to the chosen workbook's folder; a
// workbook saved elsewhere would hold links that point at nothing. Before
// each output is written, every link the scan made is written again,
// relative to that output's folder, the page fragment kept. A target no
// relative path reaches (another drive) gets its absolute "file:///"
// address, and the run says so in a warning.
#include "core/link_paths.h"
#include "core/trace.h"
#include "excel/excel_linker.h"
#include "office/opc/hyperlink_target.h"

namespace parvello {

Status ExcelAutoLinker::retarget_links(const std::string& output_path) {
  const PathStyle style = native_path_style();
  const std::string folder = folder_of(absolute_path(output_path, style), style.flavour);
  const std::string reference = original_excel_path_.value_or(excel_file_path_.value_or(""));
  const std::string current =
      links_folder_.value_or(reference.empty() ? folder : folder_of(absolute_path(reference, style), style.flavour));
  if (absolute_path(current, style) == absolute_path(folder, style) || !worksheet_ || !selected_column_index_) {
    links_folder_ = folder;
    return Status();
  }
  trace("Re-targeting " + std::to_string(linked_cells_.size()) + " links from " + current + " to " + folder);
  for (auto& [row, link] : linked_cells_) {
    const std::size_t hash = link.link_target.find('#');
    const std::string fragment = hash == std::string::npos ? "" : link.link_target.substr(hash);
    if (!relative_path(folder, link.target_file, style)) {
      outcome_.warnings.push_back("The link to " + link.target_file + " cannot be relative to " + folder +
                                  " (another drive); it was written as an absolute address");
    }
    // The output stands in for the chosen workbook as the link's reference.
    link.link_target =
        office::link_text_of_path(excel_link_path(output_path, output_path, link.target_file, style)) + fragment;
    try {
      std::unique_ptr<excel::Range> cell = worksheet_->cells(row, *selected_column_index_);
      if (cell->hyperlinks().count() > 0) cell->hyperlinks().remove_all();
      std::optional<std::string> method;
      const std::string error = write_link(*cell, link, method);
      if (!error.empty()) throw std::runtime_error(error);
    } catch (const std::exception& e) {
      return Status::failed("Could not re-target the link of row " + std::to_string(row) + " to " + folder + ": " +
                            e.what());
    }
  }
  links_folder_ = folder;
  return Status();
}

}  // namespace parvello

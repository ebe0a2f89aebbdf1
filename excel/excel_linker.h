// ExcelAutoLinker: the Excel linker.
//
// It owns one hidden Excel application and one chosen workbook at a time, and
// links the cells of one column of a working copy of that workbook.
// Recognition and matching come from CitationEngine (the Excel variant); this
// class adds the Excel state and the link path relative to the chosen workbook.
#pragma once

#include <optional>
#include <string>

#include "core/citation_engine.h"

namespace parvello {

class ExcelAutoLinker : public CitationEngine {
 public:
  ExcelAutoLinker();

  std::string mode = "exhibit";  // "exhibit" or "bates"
  std::optional<std::string> original_excel_path;
  std::optional<std::string> excel_file_path;

  void set_mode(const std::string& mode, const std::string& bates_prefix = "");

  // The link path of a target file, relative to the chosen workbook's folder.
  std::string get_relative_path_for_excel(const std::string& file_path) const;

 protected:
  bool in_bates_mode() const override { return mode == "bates"; }
};

}  // namespace parvello

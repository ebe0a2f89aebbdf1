// What Steps 1 and 2 of the window chose in each mode: the document (open on
// a working copy for the next run), the exhibit folder and, for a workbook,
// the column.
//
// A document is opened when it is chosen, so that a file that cannot be read
// is said to be so at once, and opened again for each later run: a run
// writes its outputs from the copy it linked, and the next run starts from
// the user's file afresh (and in the sub-mode then chosen, which names the
// working copy).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/link_settings.h"
#include "excel/xlsx_linkable.h"
#include "word/docx_linkable.h"

namespace parvello {

struct WordChoice {
  std::optional<std::string> path;  // the chosen document
  std::unique_ptr<DocxLinkable> document;
  LinkMode opened_in = LinkMode::exhibit;
  std::optional<std::string> folder;  // the exhibit folder
};

struct ExcelChoice {
  std::optional<std::string> path;  // the chosen workbook
  std::unique_ptr<XlsxLinkable> workbook;
  LinkMode opened_in = LinkMode::exhibit;
  std::optional<long> column;
  std::optional<std::string> folder;  // none until one of the folder buttons is used
};

}  // namespace parvello

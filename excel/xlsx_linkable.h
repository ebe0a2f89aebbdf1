// One column of a workbook as the linker sees it: a working copy of the
// chosen .xlsx, .xlsm or .xls, read and edited through our own Excel layer
// (office/xlsx/xlsx_workbook.h).
//
// The working copy is the chosen file copied into a private folder under the
// name "{stem}_with_exhibit_links{ext}" ("_with_bates_links" in Bates mode);
// the chosen file itself is only ever read, and the copy goes with the
// object. Only the active sheet is used. Row 1 holds the headings the
// columns are chosen by; the text units are the cells of the chosen column
// below it, each read as its value's text ("12.0" read as "12"); empty
// cells and cells that mean "nothing here" ("None", "#N/A", ...) are none,
// and a formula whose result the file does not hold is a unit that cannot
// be read. A link makes the whole cell a HYPERLINK formula showing the
// cell's own text (Excel's hyperlink when the sheet refuses a formula
// there), in the workbook's "Hyperlink" cell style or, for hidden links,
// black and not underlined. The workbook is written as an Open XML workbook
// without macros, so its name must end in ".xlsx"; its PDF is printed
// landscape, all columns on the width of one page.
//
//   XlsxLinkable::open(env, chosen, mode)
//     the workbook, or "Could not open Excel file: {reason}" naming the
//     chosen file
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/link_settings.h"
#include "core/linkable_document.h"
#include "office/xlsx/xlsx_workbook.h"

namespace parvello {

// One column offered for choice.
struct ColumnInfo {
  long index = 0;       // the column's number, from 1
  std::string letter;   // "A", "AB"
  std::string header;   // the header cell's text, or "(Empty)"
  std::string display;  // "Column {letter}: {header}"
};

// Why a formula cell without a result is not linked.
inline constexpr const char* kFormulaNotCalculated =
    "formula not calculated: open and save it in Excel or LibreOffice first";

class XlsxLinkable : public LinkableDocument {
 public:
  [[nodiscard]] static Result<std::unique_ptr<XlsxLinkable>> open(Env& env, const std::string& chosen_path,
                                                                  LinkMode mode);
  // The linked workbook is an Open XML workbook without macros, so its name
  // must end in ".xlsx"; refused otherwise, with the reason.
  [[nodiscard]] static Status check_workbook_name(const std::string& path);

  // The columns of the header row; none for an empty sheet.
  std::vector<ColumnInfo> columns() const;
  // The column the text units come from, from 1; refused outside the sheet.
  [[nodiscard]] Status choose_column(long index);
  std::optional<long> column() const { return column_; }

  LinkerKind kind() const override { return LinkerKind::excel; }
  const std::string& chosen_path() const override { return chosen_path_; }
  const std::string& working_copy_path() const { return working_copy_path_; }
  std::string sheet_name() const;

  Result<std::vector<TextUnit>> text_units() override;
  Result<std::string> add_link(const NewLink& link) override;
  Result<std::vector<DocumentLink>> links() override;
  Status set_link_path(std::size_t id, const std::string& path) override;
  Status save_as(const std::string& path, Replace replace) override;
  Status export_pdf(const std::string& path) override;

 private:
  // A cell the linker linked, as the link was last written.
  struct CellLink {
    long row = 0;
    std::string display;
    std::string path;
    std::optional<long long> page;
    std::string tooltip;
    bool hidden = false;
  };

  XlsxLinkable(std::string chosen_path, PrivateFolder folder, std::string working_copy_path,
               std::unique_ptr<office::XlsxWorkbook> workbook);
  long last_row_to_scan() const;
  std::optional<TextUnit> unit_at(long row, std::string& display) const;
  Result<std::string> write_link(const CellLink& link);

  std::string chosen_path_;
  PrivateFolder folder_;  // holds the working copy
  std::string working_copy_path_;
  std::unique_ptr<office::XlsxWorkbook> workbook_;
  std::optional<long> column_;
  std::vector<long> unit_rows_;             // by text unit
  std::vector<std::string> unit_displays_;  // what each unit's cell shows
  std::vector<CellLink> links_;             // by link id
};

}  // namespace parvello

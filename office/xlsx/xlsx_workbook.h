// An Excel workbook (.xlsx, .xlsm, or .xls through LibreOffice) opened for
// editing its active sheet.
//
// Opening reads what every edit needs and checks it: the package, its
// content types and relationships, the workbook part, the shared strings,
// the styles and the active sheet (the one the workbook's view shows, or the
// first worksheet when that is a chart). Parts are parsed only when needed
// and only parts we changed are written again; everything else is copied
// byte for byte. A damaged file fails with an OfficeError naming what is
// wrong, before anything is written.
//
// Like Excel, the workbook keeps its own copy of what it stands for: after
// save_as it reads from a private copy of what it wrote, so the file it was
// opened from or saved to may be deleted or replaced while it is open.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "office/opc/package_parts.h"
#include "office/xlsx/xlsx_sheet.h"
#include "office/xlsx/xlsx_styles.h"
#include "core/env.h"

namespace parvello::office {

class XlsxWorkbook {
 public:
  // Every file the workbook writes goes through `env`, which must outlive
  // it. Throws OfficeError when the file cannot be opened as a workbook.
  static std::unique_ptr<XlsxWorkbook> open(Env& env, const std::string& path);
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  const std::string& path() const { return path_; }  // the file it stands for
  std::string name() const;                          // that file's name
  XlsxSheet& active_sheet() { return *active_sheet_; }

  // Writes an Open XML workbook without macros, whatever the extension, in
  // one step (a temporary file, then a rename; with Replace::no, refused
  // when a file is there). The workbook then stands for that file.
  void save_as(const std::string& target, Replace replace = Replace::yes);

  // Writes a PDF of the workbook as it is now (unsaved edits and page setup
  // included) through LibreOffice. Link targets stay relative.
  void export_pdf(const std::string& pdf_path);

  // What the sheets need from their workbook.
  const std::vector<std::string>& shared_strings() const { return shared_strings_; }
  bool date1904() const { return date1904_; }
  XlsxStyles& styles();
  Relationships& relationships_of(const std::string& part_name) { return package_->relationships(part_name); }
  Conformance conformance() const { return package_->conformance(); }
  void formula_removed() { drop_calc_chain_ = true; }
  void needs_full_calculation();

 private:
  explicit XlsxWorkbook(Env& env) : env_(env) {}
  void load();
  XmlPart& part(const std::string& name) { return package_->part(name); }
  void drop_calc_chain();
  void write_package(const std::string& target);
  const std::string& private_folder();

  Env& env_;
  std::string path_;
  std::optional<PackageParts> package_;
  std::optional<PrivateFolder> private_folder_;
  int private_files_ = 0;

  std::string main_part_;
  std::optional<std::string> styles_part_;
  std::unique_ptr<XlsxStyles> styles_;
  std::vector<std::string> shared_strings_;
  bool date1904_ = false;
  bool drop_calc_chain_ = false;
  std::unique_ptr<XlsxSheet> active_sheet_;
};

}  // namespace parvello::office

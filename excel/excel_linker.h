// ExcelAutoLinker: the Excel linker.
//
// It owns one hidden Excel application and one chosen workbook at a time, and
// links the cells of one column of a working copy of that workbook. The
// chosen workbook is never changed: the working copy is saved beside it,
// scanned, written to where the user chooses together with its PDF, and
// deleted at clean-up.
//
// Recognition and matching come from CitationEngine (the Excel variant); this
// class adds the Excel state, the link path relative to the chosen workbook,
// and the Excel steps:
//   excel_workbook_choice.cpp  start-up, workbook choice, columns, clean-up
//   column_processing.cpp      the column scan that makes the links
//   save_workbook.cpp          the two save choosers, the workbook and its PDF
// Excel is reached only through excel/automation.h, so the linker runs on our
// own .xlsx implementation and on the test double alike. Operations guard
// their own failures and trace them; only start-up and the workbook choice
// fail to their caller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/citation_engine.h"
#include "core/link_paths.h"
#include "core/run_outcome.h"
#include "excel/automation.h"
#include "office/prompts/user_prompts.h"

namespace parvello {

// One column offered for choice.
struct ColumnInfo {
  long index = 0;       // the column's number, from 1
  std::string letter;   // "A", "AB"
  std::string header;   // the header cell's text, or "(Empty)"
  std::string display;  // "Column {letter}: {header}"
};

// One entry of the link log of a column scan: a linked cell, or a cell whose
// link failed (`error` set).
struct ExcelLinkRecord {
  long row = 0;
  std::string address;       // "$B$2"
  std::string display_text;  // what the cell shows
  std::string target_file;   // full path of the linked file
  std::string link_target;   // the address written into the link
  std::optional<long long> page;
  std::string method;  // "HYPERLINK formula" or "Hyperlinks.Add"; empty on failure
  std::string error;
};

// A cell with a text that named no file.
struct UnmatchedCell {
  long row = 0;
  std::string text;
};

class ExcelAutoLinker : public CitationEngine {
 public:
  // Touches neither Excel nor the file system.
  explicit ExcelAutoLinker(UserPrompts& prompts,
                           excel::ApplicationFactory factory = excel::create_application);

  std::shared_ptr<excel::Application> excel_app;
  std::shared_ptr<excel::Workbook> workbook;    // the open working copy
  std::shared_ptr<excel::Worksheet> worksheet;  // its active sheet, the only one used
  std::optional<long> selected_column_index;
  std::optional<std::string> selected_column_letter;
  std::optional<std::string> excel_file_path;      // the open workbook (the working copy)
  std::optional<std::string> original_excel_path;  // the workbook the user chose
  std::optional<std::string> working_copy_path;    // deleted at clean-up
  std::string mode = "exhibit";                    // "exhibit" or "bates"
  bool use_black_hyperlinks = false;

  // The log of the last column scan, for reports: links made and failed, and
  // the cells whose text named no file.
  std::vector<ExcelLinkRecord> link_log;
  std::vector<UnmatchedCell> unmatched_cells;
  // Called for every cell of the scan that holds a text, linked or not, with
  // what became of it; in row order. May be empty.
  std::function<void(const CitationRecord&)> on_citation;
  // Called after each row of the scan with (rows done, rows in all), for a
  // progress display; the desktop program leaves it unset.
  std::function<void(long, long)> row_progress;

  // --- Start-up, workbook and columns (excel_workbook_choice.cpp) ---------
  // Attaches to or starts Excel, hidden. Throws std::runtime_error with
  // "Could not initialize Microsoft Excel: {error}".
  bool initialize_excel();
  // Asks for a workbook and opens a working copy of it beside it. Returns the
  // path as the chooser gave it, or nothing when cancelled. Throws with the
  // start-up message, or "Could not open Excel file: {error}".
  std::optional<std::string> select_excel_file();
  static std::string get_column_letter(long col_index);
  std::vector<ColumnInfo> get_available_columns();
  void set_black_hyperlinks(bool use_black);
  // Closes the workbooks, quits Excel and deletes the working copy, unless
  // the user saved the result onto it. Never throws.
  void cleanup();

  void set_mode(const std::string& mode, const std::string& bates_prefix = "");

  // The link path of a target file, relative to the chosen workbook's folder.
  std::string get_relative_path_for_excel(const std::string& file_path) const;

  // The working copy's path for a chosen workbook, in the current mode.
  std::string working_copy_name_for(const std::string& chosen_path) const;

  // --- The column scan (column_processing.cpp) ---------------------------
  // Links the chosen column below the header row; returns the links made.
  // Links nothing (0) when page citations are on without a learned style:
  // set_page_automation has refused that run.
  int process_excel_column();

  // --- Saving (save_workbook.cpp) ----------------------------------------
  // Asks for the workbook and PDF paths, then writes both; returns (workbook
  // saved, PDF saved). Never throws.
  std::pair<bool, bool> save_excel_with_links();
  // The two halves of the save, each guarded: the workbook in the Open XML
  // format by way of a temporary file, and the PDF export with the page setup.
  bool save_workbook_to(const std::string& path);
  bool export_pdf_to(const std::string& path);
  std::string last_save_error;  // why the last failed half failed
  // The names the save choosers propose: (folder, workbook name, PDF name).
  struct SaveDefaults {
    std::string folder;
    std::string workbook_name;
    std::string pdf_name;
    std::string extension;
  };
  SaveDefaults save_defaults() const;

 protected:
  bool in_bates_mode() const override { return mode == "bates"; }

 private:
  struct CellLink {
    std::string target_file;  // full path
    std::string link_target;  // the address written into the link
    std::string screen_tip;
    std::optional<long long> page;
  };
  std::optional<MatchItem> resolve_cell(const std::string& cell_text, CitationRecord& citation) const;
  CellLink cell_link(const MatchItem& match, CitationRecord& citation, const PathStyle& style) const;
  void make_link(long row, excel::Range& cell, const std::string& cell_text,
                 const std::string& display_text, const std::string& target_file,
                 const std::string& link_target, const std::string& screen_tip,
                 std::optional<long long> page, int& count);
  void apply_hidden_style(excel::Range& cell);

  UserPrompts* prompts_;
  excel::ApplicationFactory factory_;
  // Files the user chose as outputs, which clean-up must never delete.
  std::vector<std::string> saved_outputs_;
};

}  // namespace parvello

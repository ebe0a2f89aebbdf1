// ExcelAutoLinker: the Excel linker.
//
// It owns one hidden Excel application and one chosen workbook at a time, and
// links the cells of one column of a working copy of that workbook. The
// chosen workbook is never changed: the working copy is saved beside it,
// scanned, written to where the user chooses together with its PDF, and
// deleted at clean-up.
//
// Recognition and matching come from CitationEngine (the Excel variant), and a
// run's settings arrive as one LinkSettings value (configure); this class adds
// the Excel state, the link path relative to the chosen workbook, and the
// Excel steps:
//   excel_workbook_choice.cpp  start-up, workbook choice, columns, clean-up
//   column_processing.cpp      the column scan that makes the links
//   save_workbook.cpp          the two save choosers, the workbook and its PDF
// Excel is reached only through excel/automation.h, so the linker runs on our
// own .xlsx implementation and on the test double alike. Operations guard
// their own failures and trace them; only start-up and the workbook choice
// fail to their caller. Every run leaves one RunOutcome (outcome()) with each
// cell's citation, the outputs written and the reason of any failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/citation_engine.h"
#include "core/link_paths.h"
#include "core/link_settings.h"
#include "core/run_outcome.h"
#include "core/status.h"
#include "excel/automation.h"
#include "office/files/private_folder.h"
#include "office/prompts/user_prompts.h"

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

class ExcelAutoLinker : public CitationEngine {
 public:
  // Touches neither Excel nor the file system.
  explicit ExcelAutoLinker(UserPrompts& prompts,
                           excel::ApplicationFactory factory = excel::create_application);

  // --- Settings (excel_linker.cpp) -----------------------------------------
  // A run's settings, given once: mode and prefix, the exhibit folder when
  // set, the page example and the link style; in Bates mode with a folder
  // the map is rebuilt. The status says whether the folder could be listed.
  Status configure(const LinkSettings& settings);
  // "bates" is Bates mode; any other text exhibit mode.
  void set_mode(const std::string& mode, const std::string& bates_prefix = "");
  std::string_view mode() const { return mode_name(link_mode()); }
  void set_black_hyperlinks(bool use_black);
  bool use_black_hyperlinks() const { return use_black_hyperlinks_; }
  // The column the scan links, from 1; its letter follows.
  void select_column(long index);
  std::optional<long> selected_column_index() const { return selected_column_index_; }
  std::optional<std::string> selected_column_letter() const { return selected_column_letter_; }
  // Called after each row of the scan with (rows done, rows in all), for a
  // progress display; the desktop program leaves it unset.
  void set_row_progress(std::function<void(long, long)> row_progress) { row_progress_ = std::move(row_progress); }
  // Called with a status text before a step whose length cannot be measured
  // (the PDF export), for a progress display to show as busy; may be unset.
  void set_busy_step(std::function<void(const std::string&)> busy_step) { busy_step_ = std::move(busy_step); }

  // --- Start-up, workbook and columns (excel_workbook_choice.cpp) ---------
  // Attaches to or starts Excel, hidden. Throws std::runtime_error with
  // "Could not initialize Microsoft Excel: {error}".
  bool initialize_excel();
  // Asks for a workbook and opens a working copy of it (open_workbook).
  // Returns the path as the chooser gave it, or nothing when cancelled.
  // Throws with the start-up message, or "Could not open Excel file: {error}".
  std::optional<std::string> select_excel_file();
  // Starts Excel if needed and opens a working copy of the workbook at
  // `path` beside it, named for the current mode. Fails with the start-up
  // message or "Could not open Excel file: {error}".
  Status open_workbook(const std::string& path);
  static std::string get_column_letter(long col_index);
  std::vector<ColumnInfo> get_available_columns();
  // Closes the workbooks, quits Excel and deletes the working copy, unless
  // the user saved the result onto it. Never throws.
  void cleanup();

  excel::Application* excel_app() const { return excel_app_.get(); }
  excel::Workbook* workbook() const { return workbook_.get(); }     // the open working copy
  excel::Worksheet* worksheet() const { return worksheet_.get(); }  // its active sheet, the only one used
  const std::optional<std::string>& excel_file_path() const { return excel_file_path_; }  // the working copy
  const std::optional<std::string>& original_excel_path() const { return original_excel_path_; }
  const std::optional<std::string>& working_copy_path() const { return working_copy_path_; }

  // The link path of a target file, relative to the chosen workbook's folder.
  std::string get_relative_path_for_excel(const std::string& file_path) const;

  // The working copy's path for a chosen workbook, in the current mode.
  std::string working_copy_name_for(const std::string& chosen_path) const;

  // --- The column scan (column_processing.cpp) ---------------------------
  // Links the chosen column below the header row; returns the links made.
  // What became of each cell that names something is in outcome().
  int process_excel_column();

  // --- Saving (save_workbook.cpp) ----------------------------------------
  // Asks for the workbook and PDF paths, then writes both; returns (workbook
  // saved, PDF saved), the reasons of failures in outcome(). Never throws.
  std::pair<bool, bool> save_excel_with_links();
  // The two halves of the save: the workbook in the Open XML format by way
  // of a temporary file, and the PDF export with the page setup.
  Status save_workbook_to(const std::string& path);
  Status export_pdf_to(const std::string& path);
  // Rewrites the links of the scanned column so that they resolve from the
  // folder of `output_path` (both halves of the save call it before
  // writing). A target no relative path reaches is linked by its absolute
  // address, with a warning in outcome(). Fails when a cell refuses its link.
  Status retarget_links(const std::string& output_path);
  // The names the save choosers propose: (folder, workbook name, PDF name).
  struct SaveDefaults {
    std::string folder;
    std::string workbook_name;
    std::string pdf_name;
    std::string extension;
  };
  SaveDefaults save_defaults() const;
  // The linked workbook is an Open XML workbook without macros, so its name
  // ends in ".xlsx" (letter case aside); refused otherwise, with the reason.
  static Status check_workbook_name(const std::string& path);
  static SaveDefaults save_defaults_for(const std::string& chosen_path, LinkMode mode);

  // --- Outcome ---------------------------------------------------------------
  // The last run: begun by process_excel_column (every cell that names
  // something, with what became of it), completed by the save and export.
  const RunOutcome& outcome() const { return outcome_; }

 private:
  // Where a cell's link goes and what it says about itself.
  struct CellLink {
    std::string display_text;  // what the cell shows
    std::string target_file;   // full path of the linked file
    std::string link_target;   // the address written into the link
    std::string screen_tip;
    std::optional<long long> page;
  };

  // excel_workbook_choice.cpp
  void quit_excel();
  void delete_working_copy(const std::optional<std::string>& copy);

  // column_processing.cpp
  long last_row_to_scan(long column);
  std::optional<CitationRecord> process_cell(long row, long column, const PathStyle& style);
  Result<std::optional<MatchItem>> resolve_cell(const std::string& cell_text, CitationRecord& record) const;
  CellLink plan_cell_link(const MatchItem& match, CitationRecord& record, const PathStyle& style) const;
  CitationRecord make_link(long row, excel::Range& cell, const std::string& cell_text, const CellLink& link,
                           CitationRecord record);
  std::string write_link(excel::Range& cell, const CellLink& link, std::optional<std::string>& method);
  void apply_hidden_style(excel::Range& cell);
  void trace_summary(int count) const;
  std::string link_text(const std::string& target_file, const PathStyle& style) const;

  UserPrompts* prompts_;
  excel::ApplicationFactory factory_;

  std::shared_ptr<excel::Application> excel_app_;
  std::shared_ptr<excel::Workbook> workbook_;
  std::shared_ptr<excel::Worksheet> worksheet_;
  std::optional<long> selected_column_index_;
  std::optional<std::string> selected_column_letter_;
  std::optional<std::string> excel_file_path_;
  std::optional<std::string> original_excel_path_;
  std::optional<std::string> working_copy_path_;
  std::optional<office::PrivateFolder> working_folder_;  // holds the working copy
  bool use_black_hyperlinks_ = false;
  std::function<void(long, long)> row_progress_;
  std::function<void(const std::string&)> busy_step_;
  // Files the user chose as outputs, which clean-up must never delete.
  std::vector<std::string> saved_outputs_;
  // The links the scan made, by sheet row, and the folder their relative
  // targets resolve against now (the chosen workbook's when unset).
  std::vector<std::pair<long, CellLink>> linked_cells_;
  std::optional<std::string> links_folder_;
  RunOutcome outcome_;
};

}  // namespace parvello

// ParvelloApp: the main window.
//
// The window keeps everything the user sets (mode, sub-modes, Bates prefix,
// example citation, options) and everything it shows (document, folder,
// column, status, information text) in observable variables bound to its
// widgets. Handlers read and write those variables, keep what Steps 1 and 2
// chose in each mode (document_choice.h), and hand a run to the one linking
// run the command line uses too (link/run.h).
//
// The class is spread over files by job:
//   - parvello_app.cpp: construction, sizing, closing;
//   - main_layout.cpp: the widget tree;
//   - mode_controls.cpp: the mode and sub-mode rows and what each shows;
//   - choosers.cpp: the document, folder and column choosers, folder status;
//   - word_run.cpp, excel_run.cpp: the two processing runs, their save
//     choosers (save_choosers.h) and summaries;
//   - run_review.cpp: the last run's result, its summary box and the review
//     window; filing_pdf_step.cpp: the filing PDF's summary line;
//   - renamer_dialog.cpp: the file renamer; help_window.cpp: the help window.
// Every question and message goes through UserPrompts, so the window runs
// with native dialogs in the program and from a script in the tests; every
// file operation goes through the Env it is given.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/env.h"
#include "core/link_settings.h"
#include "core/run_outcome.h"
#include "filing/filing_pdf.h"
#include "link/run.h"
#include "ui/document_choice.h"
#include "ui/filing_pdf_step.h"
#include "ui/last_run.h"
#include "ui/page_viewer.h"
#include "ui/review_window.h"
#include "ui/sizing.h"
#include "ui/variables.h"

class QBoxLayout;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace parvello {

class ProgressDialog;
class StripedProgressBar;
class ToggleSwitch;
class UserPrompts;

// The top-level window; it hands the window manager's close request to the
// application before it closes.
class RootWindow : public QWidget {
 public:
  std::function<void()> on_close_request;
  // Local files and folders dropped on the window, and where.
  std::function<bool(const QStringList&, QPoint)> on_drop;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class ParvelloApp {
 public:
  // Builds the whole window for a screen of the given size; shows nothing.
  // `env` must outlive the window.
  ParvelloApp(UserPrompts& prompts, Env& env, QSize screen_size);
  ~ParvelloApp();

  ParvelloApp(const ParvelloApp&) = delete;
  ParvelloApp& operator=(const ParvelloApp&) = delete;

  // Shows the window maximised; its normal size and position are those it
  // takes when the user restores it.
  void show();

  // --- Layout and sizing (parvello_app.cpp) --------------------------------
  void center_window();
  int get_responsive_font_size(int base_size) const { return sizing_.font(base_size); }
  int get_responsive_padding(int base_padding) const { return sizing_.padding(base_padding); }
  int get_responsive_wraplength(int base_length) const { return sizing_.wraplength(base_length); }

  // Lets go of the documents, and with them their working copies.
  void on_closing();

  // --- Widget tree (main_layout.cpp) ----------------------------------------
  void create_widgets();

  // --- Modes (mode_controls.cpp) ----------------------------------------------
  void create_word_controls();
  void create_excel_controls();
  void on_mode_changed();
  void on_word_submode_changed();
  void on_excel_submode_changed();
  void on_page_automation_toggled();
  void update_info_text();
  // The current mode's sub-mode: "exhibit", "bates" or "record".
  QString current_submode() const;

  // --- Record Links (record_controls.cpp) -------------------------------------
  void create_record_controls();
  void browse_record_folder();
  void choose_styles_file();
  // Rebuilds the style check boxes from the built-in styles and the styles
  // file; an "Error" box when the file cannot be read (the built-in styles
  // are offered then).
  void reload_record_styles();

  // --- Choosers (choosers.cpp) ----------------------------------------------
  void browse_document();
  void browse_word_document();
  void browse_excel_file();
  void select_excel_column();
  void browse_folder();
  void use_document_folder();
  void update_folder_status(const QString& folder_path, const QString& mode);
  // What the choosers, a dropped file or folder choose: the document of the
  // current mode (opened on a working copy) and its exhibit folder.
  void choose_word_document(const std::string& path);
  void choose_excel_file(const std::string& path);
  void choose_exhibit_folder(const std::string& folder);
  // A document or folder dropped on the window: a document chooses it (in
  // the mode its kind belongs to), a folder dropped on Step 2 chooses it as
  // the exhibit folder. False when nothing of it could be taken.
  bool drop_paths(const QStringList& paths, QPoint position);
  // Says so, in a warning box, when another program holds the document open
  // (a "~$" file beside it, or LibreOffice's ".~lock.{name}#").
  void warn_if_open_elsewhere(const std::string& document);

  // --- What is remembered between runs (app_settings.cpp) ---------------------
  void load_settings();
  void save_settings() const;
  // The folder of the last document chosen, where the Open dialog starts;
  // the home folder before any.
  QString last_folder() const;
  void remember_document_folder(const QString& folder);
  void remember_exhibit_folder(const QString& folder);
  // Where the exhibit folder chooser starts for this document.
  QString folder_chooser_start(const std::string& document) const;
  // The window's title names the chosen document: "Brief.docx — Parvello";
  // an empty name gives "Parvello".
  void set_window_document(const QString& file_name);

  // --- Runs (word_run.cpp, excel_run.cpp) -------------------------------------
  void process_document();
  void process_word_document();
  void process_excel_document();
  std::unique_ptr<ProgressDialog> create_progress_dialog(const QString& title);

  // --- The last run's review and filing PDF (run_review.cpp) -----------------
  // The result of the last run that got as far as its save; kept until the
  // next run starts.
  const std::optional<LastRun>& last_run() const { return last_run_; }
  // Opens the review window of the last run, replacing one already open;
  // nothing happens while no result is kept.
  void show_review_window();
  ReviewWindow* review_window() const { return review_window_; }
  // What "Open" in the review window starts (the desktop's viewer unless
  // replaced), and what builds the filing PDF (the command line's builder
  // unless replaced).
  void set_url_opener(UrlOpener opener) { open_url_ = std::move(opener); }
  void set_filing_pdf_builder(FilingBuilder builder) { filing_pdf_builder_ = std::move(builder); }

  // --- Dialogs (renamer_dialog.cpp, help_window.cpp) --------------------------
  void show_file_renamer_dialog();
  void show_help_popup();

  // --- Settings and displayed values ----------------------------------------
  // Declared before `root` so that they outlive the widgets bound to them.
  StringVar processing_mode{"word"};
  StringVar word_submode_var{"exhibit"};
  StringVar excel_submode_var{"exhibit"};
  StringVar bates_prefix_var;
  BoolVar use_black_hyperlinks{false};
  BoolVar page_automation_var{false};
  BoolVar filing_pdf_var{false};
  BoolVar slip_sheets_var{false};
  StringVar exhibit_order_var{"number"};  // "number" or "cited"
  StringVar court_var;  // a court profile's name, "" for none
  BoolVar ocr_var{false};
  BoolVar pdfa_var{false};
  // Record Links: the record's folder (empty: the Step 2 folder), the
  // styles chosen ("ROA,Tr") and a user's styles file (empty: none).
  StringVar record_folder_var;
  StringVar record_styles_var;
  StringVar styles_file_var;
  StringVar exemplary_citation_var;
  StringVar exemplary_page_var;
  StringVar doc_path{"No document selected"};
  StringVar folder_path{"No folder selected"};
  StringVar selected_column_var{"No column selected"};
  StringVar status_text{"Ready to process documents"};
  StringVar info_text_var;

  std::unique_ptr<RootWindow> root;
  std::optional<QString> icon_path;  // images/icon.ico beside the program, when present
  bool is_small_screen = false;
  int window_width = 0;
  int window_height = 0;
  QSize screen_size;

  // Widgets that the handlers reconfigure, show or hide (owned by `root`).
  QGroupBox* step1_frame = nullptr;
  QGroupBox* step2_frame = nullptr;
  QLabel* doc_label_text = nullptr;
  QPushButton* browse_doc_button = nullptr;
  QWidget* dynamic_controls_frame = nullptr;
  QWidget* word_controls_frame = nullptr;
  QWidget* word_bates_frame = nullptr;
  QLineEdit* word_bates_entry = nullptr;
  QWidget* excel_controls_frame = nullptr;
  QWidget* excel_bates_frame = nullptr;
  QLineEdit* excel_bates_entry = nullptr;
  QWidget* record_frame = nullptr;  // shown in Record Links sub-mode
  QWidget* record_styles_box = nullptr;  // one check box per record style
  QWidget* excel_column_frame = nullptr;
  QWidget* excel_separator_frame = nullptr;  // shown with the column area
  QPushButton* select_column_button = nullptr;
  ToggleSwitch* page_auto_check = nullptr;
  QWidget* page_automation_frame = nullptr;
  QLineEdit* citation_entry = nullptr;
  QLineEdit* page_entry = nullptr;
  StripedProgressBar* progress = nullptr;
  QLabel* info_label = nullptr;
  QPushButton* process_button = nullptr;
  QPushButton* review_button = nullptr;  // shown while a run's result is kept
  ToggleSwitch* filing_pdf_switch = nullptr;
  QGroupBox* options_frame = nullptr;  // "Filing PDF Options", beside Step 3
  ToggleSwitch* slip_sheets_switch = nullptr;
  QComboBox* exhibit_order_box = nullptr;
  QComboBox* court_box = nullptr;
  ToggleSwitch* ocr_switch = nullptr;
  ToggleSwitch* pdfa_switch = nullptr;
  QPushButton* help_button = nullptr;

  // What Steps 1 and 2 chose in each mode. Declared last so that they go
  // first, while the window still exists.
  WordChoice word_choice;
  ExcelChoice excel_choice;

 private:
  // main_layout.cpp
  QWidget* create_header(QWidget* parent);
  QWidget* create_mode_group(QWidget* parent);
  QWidget* create_steps_row(QWidget* parent);
  QWidget* create_step1(QWidget* parent);
  QWidget* create_step2(QWidget* parent);
  QWidget* create_step3(QWidget* parent);
  QWidget* create_run_controls(QWidget* parent);
  QWidget* create_page_fields(QWidget* parent);
  QWidget* create_status_area(QWidget* parent);
  QWidget* create_options(QWidget* parent);
  QWidget* create_court_row(QWidget* parent);
  QWidget* create_information(QWidget* parent);
  QWidget* create_column_area(QWidget* parent, int caption_size, int line_size, int wrap);
  // mode_controls.cpp
  QWidget* create_mode_row(const QString& caption, StringVar& submode, void (ParvelloApp::*handler)(),
                           QWidget** bates_frame, QLineEdit** bates_entry);
  void show_column_area(bool shown);
  // choosers.cpp: whether the current mode's sub-mode is Bates.
  bool bates_submode() const;
  // word_run.cpp: the links a run added, in the words of its sub-mode.
  QString links_added(int count) const;
  // word_run.cpp, excel_run.cpp
  // The window's settings for a run in the current sub-mode with `folder`,
  // or nothing after a validation message.
  std::optional<LinkSettings> checked_run_settings(const QString& submode, const std::string& folder);
  void show_run_failure(const std::string& message);
  // How the filing PDF is put together, from the options.
  // The filing's options as Step 3 sets them; with OCR asked, an error
  // naming the packages when its tools are missing.
  Result<FilingOptions> filing_options() const;
  // The boxes of a run whose outputs were not written: the save choosers
  // cancelled, or the save failed with its reason.
  void show_word_save_failure(const Status& status);
  void show_excel_save_failure(const Status& status);
  void show_word_summary(const RunResult& result, const QString& submode);
  void show_excel_summary(const RunResult& result, const QString& submode);
  QString filing_line(const RunResult& result) const;
  // run_review.cpp
  void keep_run(LastRun run);
  void forget_run();
  // The summary box of a run that saved its output, with what needs
  // attention and "Review Links".
  void show_run_summary(const QStringList& summary, const RunResult& result);

  UserPrompts& prompts_;
  Env& env_;
  Sizing sizing_;
  std::optional<LastRun> last_run_;
  QPointer<ReviewWindow> review_window_;
  UrlOpener open_url_ = open_with_desktop_viewer;
  FilingBuilder filing_pdf_builder_ = filing::build_filing_pdf;
};

// Runs a handler, writing a failure that escapes it to the error output:
// the event loop goes on.
void run_guarded(const char* handler_name, const std::function<void()>& handler);

}  // namespace parvello

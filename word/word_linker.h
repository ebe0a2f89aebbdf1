// WordAutoLinkerCOM: the Word linker.
//
// It owns one hidden Word application and one chosen document at a time, and
// turns the citations of a working copy of that document into hyperlinks.
// Recognition and matching come from CitationEngine (the Word variant), and a
// run's settings arrive as one LinkSettings value (configure); this class
// adds the Word side:
//   - word_linker.cpp: start-up with Word's interactive features off and
//     their values remembered, document and folder choice, the working copy,
//     clean-up;
//   - document_scan.cpp: the walk over paragraphs, footnotes and endnotes and
//     the hyperlink insertion over each citation;
//   - save_document.cpp: the save choosers and the linked Word output;
//   - pdf_export.cpp: the PDF export, finding the file Word wrote, and the
//     rewrite of its links into relative ones.
// Word is reached only through word/automation.h, created by the factory
// given to the constructor, so tests drive the linker with a test double.
// Every run leaves one RunOutcome (outcome()): each citation with what became
// of it, the outputs written and the reason of any failure, which the command
// line, its report and the window's summary all read.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/citation_engine.h"
#include "core/link_settings.h"
#include "core/run_outcome.h"
#include "core/status.h"
#include "office/files/private_folder.h"
#include "office/prompts/user_prompts.h"
#include "word/automation.h"
#include "word/progress_reporter.h"

namespace parvello {

// Creates the Word application for a programmatic identifier; throws when
// none answers.
using ApplicationFactory =
    std::function<std::unique_ptr<word::Application>(const std::string& prog_id)>;

// The scan's progress: a whole percentage from 0 to 100 and a status text.
using ProgressCallback = std::function<void(int percent, const std::string& status_text)>;

class WordAutoLinkerCOM : public CitationEngine {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Touches neither Word nor the file system.
  explicit WordAutoLinkerCOM(UserPrompts& prompts,
                             ApplicationFactory factory = word::create_application);
  ~WordAutoLinkerCOM();

  WordAutoLinkerCOM(const WordAutoLinkerCOM&) = delete;
  WordAutoLinkerCOM& operator=(const WordAutoLinkerCOM&) = delete;

  // --- Settings (word_linker.cpp) -----------------------------------------
  // A run's settings, given once: mode and prefix, the exhibit folder when
  // set, the page example and the link style; in Bates mode the map is
  // rebuilt. The status says whether the Bates folder could be listed.
  Status configure(const LinkSettings& settings);
  void set_bates_mode(bool enabled, const std::string& prefix = "");
  void set_black_hyperlinks(bool use_black);
  bool bates_mode() const { return in_bates_mode(); }
  bool use_black_hyperlinks() const { return use_black_hyperlinks_; }
  // The time source of the PDF export (the temporary file's name, the age of
  // the newest PDF).
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  // The rewrite of a PDF's links in place (office::fix_word_pdf_encoding):
  // true when no encoded page is left. Tests give one that fails.
  using PdfLinkRewriter = std::function<bool(const std::string& pdf_path)>;
  void set_pdf_link_rewriter(PdfLinkRewriter rewriter) { rewrite_pdf_links_ = std::move(rewriter); }

  // --- Instance, document, folder (word_linker.cpp) -------------------------
  // Starts Word unless it is running. Throws std::runtime_error with the
  // message the user sees when Word cannot be started.
  bool initialize_word();
  void restore_word_settings();
  // Asks for a document and opens a working copy of it (open_document); its
  // folder becomes the exhibit folder. The path as chosen, or nothing
  // (cancelled, or failed and the failure shown in a message box).
  std::optional<std::string> select_word_document();
  // Starts Word if needed and opens a working copy of the document at `path`
  // beside it, named for the current mode. The exhibit folder is left as it
  // is. Fails with "Could not open document: {error}" (Word's start-up
  // failure with its own message); the earlier document is closed either way.
  Status open_document(const std::string& path);
  std::optional<std::string> select_exhibit_folder();
  // Restores Word's settings, closes everything, quits Word and deletes the
  // working copy (unless it was chosen as an output). Never throws.
  void cleanup();

  word::Application* word_app() const { return word_app_.get(); }
  word::Document* doc() const { return doc_.get(); }  // the working copy, writable
  word::Document* original_doc() const { return original_doc_.get(); }  // the chosen document, read-only
  const std::optional<std::string>& doc_folder() const { return doc_folder_; }
  const std::optional<std::string>& original_doc_path() const { return original_doc_path_; }
  const std::optional<std::string>& working_copy_path() const { return working_copy_path_; }
  // Word's settings as read at start-up, in reading order; only the ones
  // that could be read.
  const std::vector<std::pair<std::string, bool>>& original_word_settings() const { return original_word_settings_; }

  // The link path of a target file, relative to the chosen document's folder.
  std::string get_relative_path_from_original_doc(const std::string& file_path) const;

  // The working copy's name for a chosen document: beside it, with the mode's
  // suffix, counted up while the name is taken.
  std::string working_copy_name_for(const std::string& chosen_path) const;

  // --- Scan (document_scan.cpp) --------------------------------------------
  // Links the citations of the working copy; the number of links added. A
  // scan that could not read the document or the exhibit folder, or whose
  // page citations are on without a learned style, adds none and says why in
  // outcome().status.
  int process_document(const ProgressCallback& progress_callback);
  int process_range_for_hyperlinks(word::Range* range_obj, const std::string& range_name);
  bool set_word_hyperlink_base_for_relative_links();

  // --- Save (save_document.cpp) --------------------------------------------
  // True when the Word document was saved, whether or not the PDF was; the
  // PDF's fate is in outcome().
  bool save_document(word::ProgressReporter* progress_dialog);
  // SaveAs2 to the output path, then the hyperlink base emptied and saved
  // again (best effort). Fails when the path is the chosen document or Word
  // cannot save there.
  Status write_word_output(const std::string& word_path);
  // Rewrites every relative link of the open document so that it resolves
  // from the folder of `output_path` (write_word_output and the PDF export
  // call it before writing). A link no relative path can reach is written
  // absolute, with a warning in outcome(). Fails when the links cannot be
  // read or written.
  Status retarget_links(const std::string& output_path);
  // The output names proposed for the chosen document: {Word, PDF}.
  std::pair<std::string, std::string> default_output_names() const;
  static std::pair<std::string, std::string> output_names_for(const std::optional<std::string>& chosen_path,
                                                              LinkMode mode);

  // --- PDF (pdf_export.cpp) ------------------------------------------------
  // Has Word write the PDF at `word_pdf_path` and makes its page links
  // relative. Fails when no PDF could be produced, or when it was written but
  // its links could not be rewritten.
  Status export_to_pdf_with_relative_links(const std::string& word_pdf_path);
  // Fails when some "%23page=" is left in the PDF or the rewrite failed.
  Status fix_word_pdf_encoding(const std::string& pdf_path);

  // --- Outcome ---------------------------------------------------------------
  // The last run: begun by process_document (every citation with what became
  // of it), completed by the save and the export (outputs, failures).
  const RunOutcome& outcome() const { return outcome_; }

 private:
  struct Hit;
  struct LinkPlan;
  struct ScanProgress;

  // word_linker.cpp
  Status switch_mode(bool enabled, const std::string& prefix);
  std::unique_ptr<word::Application> start_word();
  void remember_word_settings();
  void turn_off_interactive_features();
  void remember_output(const std::string& path);
  bool is_chosen_output(const std::string& path) const;
  void close_documents_quietly();
  void delete_working_copy(const std::optional<std::string>& copy);

  // document_scan.cpp
  Status census_exhibit_folder() const;
  void scan_paragraphs(long count, ScanProgress& progress, int& links);
  void scan_notes(const char* plural, const char* singular, const char* label, long counted,
                  word::StoryItems& (word::Document::*collection)(), ScanProgress& progress, int& links);
  bool range_may_cite(const std::string& text) const;
  std::vector<std::pair<std::size_t, CitationRecord>> collect_citations(const std::string& text,
                                                                        const std::string& range_name,
                                                                        std::vector<Hit>& hits);
  CitationRecord record_for(const std::string& range_name, const Hit& hit) const;
  std::optional<MatchItem> resolve_citation(const std::string& identifier, std::optional<long long> bates_number,
                                            CitationRecord& record, bool written);
  CitationRecord insert_hyperlink(word::Range& range, const std::string& range_name, const std::string& text,
                                  bool text_is_current, Hit& hit);
  Status relocate_hit(word::Range& range, const std::string& text, bool text_is_current, Hit& hit);
  Result<std::unique_ptr<word::Range>> find_anchor(word::Range& range, const Hit& hit);
  LinkPlan plan_link(const Hit& hit, const std::string& text) const;
  Result<std::unique_ptr<word::Hyperlink>> add_hyperlink(word::Range& range, word::Range& anchor, const Hit& hit,
                                                         LinkPlan& plan);
  void format_hyperlink(word::Hyperlink& link) const;

  // pdf_export.cpp
  Status write_pdf(const std::string& word_pdf_path);
  Status export_pdf(const std::string& target);
  void export_via_temporary_folder(const std::string& target);
  void print_to_pdf(const std::string& target);
  Status settle_pdf_at(const std::string& target);
  Status make_links_relative(const std::string& target);

  UserPrompts& prompts_;
  ApplicationFactory factory_;
  Clock clock_ = std::chrono::system_clock::now;
  PdfLinkRewriter rewrite_pdf_links_;

  std::unique_ptr<word::Application> word_app_;
  std::shared_ptr<word::Document> doc_;
  std::shared_ptr<word::Document> original_doc_;
  std::optional<std::string> doc_folder_;
  std::optional<std::string> original_doc_path_;
  std::optional<std::string> working_copy_path_;
  std::optional<office::PrivateFolder> working_folder_;  // holds the working copy
  std::optional<std::string> links_folder_;  // what the open document's relative links resolve against
  std::vector<std::pair<std::string, bool>> original_word_settings_;
  bool use_black_hyperlinks_ = false;
  std::vector<std::string> chosen_outputs_;  // absolute paths, never deleted
  RunOutcome outcome_;
};

}  // namespace parvello

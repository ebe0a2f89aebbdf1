// WordAutoLinkerCOM: the Word linker.
//
// It owns one hidden Word application and one chosen document at a time, and
// turns the citations of a working copy of that document into hyperlinks.
// Recognition and matching come from CitationEngine (the Word variant); this
// class adds the Word side:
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
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/citation_engine.h"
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

// One hyperlink the scan inserted, as the command-line report lists it.
struct LinkAdded {
  std::string location;  // "Paragraph 3", "Footnote 1", "Endnote 2"
  std::string text;      // the citation
  std::string target;    // the link target as inserted: relative path [+ "#page=N"]
  std::string file;      // the target file's absolute path
  std::optional<long long> page;
};

class WordAutoLinkerCOM : public CitationEngine {
 public:
  // Touches neither Word nor the file system.
  explicit WordAutoLinkerCOM(UserPrompts& prompts,
                             ApplicationFactory factory = word::create_application);
  ~WordAutoLinkerCOM() override;

  WordAutoLinkerCOM(const WordAutoLinkerCOM&) = delete;
  WordAutoLinkerCOM& operator=(const WordAutoLinkerCOM&) = delete;

  // --- Word state ----------------------------------------------------------
  std::unique_ptr<word::Application> word_app;
  std::shared_ptr<word::Document> doc;           // the working copy, writable
  std::shared_ptr<word::Document> original_doc;  // the chosen document, read-only
  std::optional<std::string> doc_folder;
  std::optional<std::string> original_doc_path;
  std::optional<std::string> working_copy_path;
  bool use_black_hyperlinks = false;
  // Word's settings as read at start-up, in reading order; only the ones
  // that could be read.
  std::vector<std::pair<std::string, bool>> original_word_settings;
  bool bates_mode = false;

  // Called for every hyperlink the scan inserts and for every citation that
  // names no file (and overlaps no citation that does). Both may be empty.
  std::function<void(const LinkAdded&)> on_link_added;
  std::function<void(const std::string& location, const std::string& citation)>
      on_citation_without_file;
  // Every link target the last scan inserted; the PDF export checks the
  // PDF's links against them.
  std::vector<std::string> inserted_link_targets;

  // The time source of the PDF export (the temporary file's name, the age of
  // the newest PDF); tests move it.
  std::function<std::chrono::system_clock::time_point()> clock = std::chrono::system_clock::now;

  // --- Instance, document, folder (word_linker.cpp) -------------------------
  void set_black_hyperlinks(bool use_black);
  // Starts Word unless it is running. Throws std::runtime_error with the
  // message the user sees when Word cannot be started.
  bool initialize_word();
  void restore_word_settings();
  // Asks for a document and opens a working copy of it; the path as chosen,
  // or nothing (cancelled or failed; a failure has been shown).
  std::optional<std::string> select_word_document();
  std::optional<std::string> select_exhibit_folder();
  // Restores Word's settings, closes everything, quits Word and deletes the
  // working copy (unless it was chosen as an output). Never throws.
  void cleanup();

  void set_bates_mode(bool enabled, const std::string& prefix = "");

  // The link path of a target file, relative to the chosen document's folder.
  std::string get_relative_path_from_original_doc(const std::string& file_path) const;

  // The working copy's name for a chosen document: beside it, with the mode's
  // suffix, counted up while the name is taken.
  std::string working_copy_name_for(const std::string& chosen_path) const;

  // --- Scan (document_scan.cpp) --------------------------------------------
  int process_document(const ProgressCallback& progress_callback);
  int process_range_for_hyperlinks(word::Range* range_obj, const std::string& range_name);
  bool set_word_hyperlink_base_for_relative_links();

  // --- Save (save_document.cpp) --------------------------------------------
  // True when the Word document was saved, whether or not the PDF was.
  bool save_document(word::ProgressReporter* progress_dialog);
  // SaveAs2 to the output path, then the hyperlink base emptied and saved
  // again. Throws when the SaveAs2 fails; the base is best effort.
  void write_word_output(const std::string& word_path);
  // The output names proposed for the chosen document: {Word, PDF}.
  std::pair<std::string, std::string> default_output_names() const;
  // Whether the PDF of the last save_document was written.
  bool last_pdf_exported = false;

  // --- PDF (pdf_export.cpp) ------------------------------------------------
  // False also when the PDF's links could not be made to point where the
  // document's links point; the PDF is then removed and last_pdf_error lists
  // the wrong links.
  bool export_to_pdf_with_relative_links(const std::string& word_pdf_path);
  std::string last_pdf_error;
  bool fix_word_pdf_encoding(const std::string& pdf_path);

 protected:
  bool in_bates_mode() const override { return bates_mode; }

 private:
  struct Hit;
  bool insert_hyperlink(word::Range& range, const std::string& range_name, const std::string& text,
                        bool text_is_current, Hit& hit);
  void remember_output(const std::string& path);
  bool is_chosen_output(const std::string& path) const;
  void close_documents_quietly();

  UserPrompts& prompts_;
  ApplicationFactory factory_;
  std::vector<std::string> chosen_outputs_;  // absolute paths, never deleted
};

}  // namespace parvello

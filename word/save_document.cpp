// Saving the linked document: two save choosers (the Word output, then its
// PDF), the Word output written with an empty hyperlink base so that its
// relative links resolve against wherever the file ends up, then the PDF.
//
// Once saved, the open document stands for the output file, so the working
// copy keeps what the scan saved into it. Every path the user chose here is
// remembered: clean-up never deletes a chosen output, even when the user
// saved it over the working copy's own name.
#include <filesystem>
#include <system_error>

#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "office/files/output_plan.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;

namespace parvello {

Status WordAutoLinkerCOM::write_word_output(const std::string& word_path) {
  if (!doc_) return Status::invalid_argument("no document is open");
  if (original_doc_path_ && office::same_file(word_path, *original_doc_path_)) {
    return Status::refused("the chosen document is never overwritten: " + word_path);
  }
  // The working copy's folder goes at clean-up, with whatever is in it.
  if (working_folder_ && office::same_file(folder_of(absolute_path(word_path, native_path_style()),
                                                     native_path_style().flavour),
                                           working_folder_->path())) {
    return Status::refused("the working copy's temporary folder is removed at clean-up; choose another place: " +
                           word_path);
  }
  if (Status place = office::check_may_create(word_path); !place.ok()) {
    return Status::io_error("Could not write " + word_path + ": " + place.message());
  }
  if (Status retargeted = retarget_links(word_path); !retargeted.ok()) return retargeted;
  try {
    doc_->save_as2(word_path);
  } catch (const std::exception& e) {
    return Status::io_error(e.what());
  }
  remember_output(word_path);
  outcome_.document_output = word_path;
  trace("  ✓ Word document saved: " + word_path);
  try {
    doc_->set_builtin_property("Hyperlink base", "");
    doc_->save();
  } catch (const std::exception& e) {
    trace(std::string("Warning: Could not clear hyperlink base: ") + e.what());
    outcome_.warnings.push_back(std::string("Could not clear the hyperlink base: ") + e.what());
  }
  return Status();
}

namespace {

// The two save choosers, with the progress window out of their way; nothing
// for either path when the user cancelled.
struct OutputChoice {
  std::optional<std::string> word_path;
  std::optional<std::string> pdf_path;
};

OutputChoice ask_for_outputs(UserPrompts& prompts, const std::optional<std::string>& doc_folder,
                             const std::pair<std::string, std::string>& names) {
  OutputChoice choice;
  choice.word_path = prompts.save_file("Save Word Document with Links", ".docx",
                                       {{"Word documents", "*.docx *.doc"}, {"All files", "*.*"}},
                                       doc_folder.value_or("."), names.first);
  if (!choice.word_path) return choice;
  const PathStyle style = native_path_style();
  // The PDF is proposed under the Word output's own name.
  const std::string word_name = file_name_of(*choice.word_path, style.flavour);
  const std::size_t dot = word_name.rfind('.');
  const std::string pdf_name =
      dot == std::string::npos || dot == 0 ? names.second : word_name.substr(0, dot) + ".pdf";
  choice.pdf_path = prompts.save_file("Save PDF Export", ".pdf", {{"PDF files", "*.pdf"}, {"All files", "*.*"}},
                                      folder_of(absolute_path(*choice.word_path, style), style.flavour), pdf_name);
  return choice;
}

// Neither output may replace the chosen document, a file the document links
// to, or the other output.
Status check_outputs(const std::string& word_path, const std::string& pdf_path,
                     const std::optional<std::string>& original_doc_path, const RunOutcome& outcome) {
  office::OutputPlan plan{original_doc_path.value_or(""), {}, {{"Word document", word_path}, {"PDF", pdf_path}}};
  for (const CitationRecord& record : outcome.citations) {
    if (record.file) plan.linked_files.push_back(*record.file);
  }
  return office::check_output_plan(plan);
}

constexpr const char* kManualPdfAdvice =
    "Word document saved successfully!\n"
    "PDF export failed (possibly due to OneDrive sync issues).\n"
    "The Word file has working hyperlinks.\n"
    "\n"
    "Word file: {path}\n"
    "\n"
    "To create PDF manually:\n"
    "1. Open the Word file\n"
    "2. Go to File > Export > Create PDF/XPS\n"
    "3. Save as PDF";

}  // namespace

bool WordAutoLinkerCOM::save_document(word::ProgressReporter* progress_dialog) {
  outcome_.document_output.reset();
  outcome_.pdf_output.reset();
  outcome_.pdf_status = Status();
  if (!doc_) return false;

  auto progress = [&](const std::string& status) {
    if (progress_dialog) progress_dialog->update_progress(100, status);
  };
  trace("");
  trace("=== SAVING DOCUMENTS ===");
  if (progress_dialog) progress_dialog->hide_temporarily();
  OutputChoice choice;
  try {
    choice = ask_for_outputs(prompts_, doc_folder_, default_output_names());
  } catch (...) {
    if (progress_dialog) progress_dialog->show_again();
    progress("Saving files...");
    throw;
  }
  if (progress_dialog) progress_dialog->show_again();
  progress("Saving files...");
  if (!choice.word_path || !choice.pdf_path) {
    trace("  Save cancelled");
    return false;
  }
  const std::string& word_path = *choice.word_path;
  const std::string& pdf_path = *choice.pdf_path;
  remember_output(word_path);
  remember_output(pdf_path);

  Status saved = check_outputs(word_path, pdf_path, original_doc_path_, outcome_);
  if (saved.ok()) {
    progress("Saving Word document...");
    saved = write_word_output(word_path);
  }
  if (!saved.ok()) {
    progress("Error: " + saved.message());
    prompts_.show_message(MessageKind::error, "Error", "Could not save documents: " + saved.message());
    return false;
  }

  if (progress_dialog) progress_dialog->show_busy("Exporting PDF…");
  if (export_to_pdf_with_relative_links(pdf_path).ok()) {
    progress("Save complete!");
    return true;
  }
  progress("Word saved, PDF export failed");
  prompts_.show_message(MessageKind::warning, "Partial Success", replace_all(kManualPdfAdvice, "{path}", word_path));
  return true;
}

}  // namespace parvello

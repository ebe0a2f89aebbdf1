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
#include "core/trace.h"
#include "word/word_linker.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

bool same_file(const std::string& a, const std::string& b) {
  const PathStyle style = native_path_style();
  if (absolute_path(a, style) == absolute_path(b, style)) return true;
  std::error_code ec;
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

std::string stem_of(const std::string& path) {
  std::string name = file_name_of(path, native_path_style().flavour);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::pair<std::string, std::string> WordAutoLinkerCOM::default_output_names() const {
  std::string stem = original_doc_path ? stem_of(*original_doc_path) : "document";
  std::string base = stem + (bates_mode ? "_with_bates_links" : "_with_links");
  return {base + ".docx", base + ".pdf"};
}

void WordAutoLinkerCOM::write_word_output(const std::string& word_path) {
  if (!doc) throw std::runtime_error("no document is open");
  if (original_doc_path && same_file(word_path, *original_doc_path)) {
    throw std::runtime_error("the chosen document is never overwritten: " + word_path);
  }
  doc->save_as2(word_path);
  remember_output(word_path);
  trace("  ✓ Word document saved: " + word_path);
  try {
    doc->set_builtin_property("Hyperlink base", "");
    doc->save();
  } catch (const std::exception& e) {
    trace(std::string("Warning: Could not clear hyperlink base: ") + e.what());
  }
}

bool WordAutoLinkerCOM::save_document(word::ProgressReporter* progress_dialog) {
  last_pdf_exported = false;
  if (!doc) return false;

  auto [word_name, pdf_name] = default_output_names();
  auto progress = [&](const std::string& status) {
    if (progress_dialog) progress_dialog->update_progress(100, status);
  };

  trace("");
  trace("=== SAVING DOCUMENTS ===");
  if (progress_dialog) progress_dialog->hide_temporarily();
  std::optional<std::string> word_path;
  std::optional<std::string> pdf_path;
  try {
    word_path = prompts_.save_file("Save Word Document with Links", ".docx",
                                   {{"Word documents", "*.docx *.doc"}, {"All files", "*.*"}},
                                   doc_folder.value_or("."), word_name);
    if (word_path) {
      pdf_path = prompts_.save_file("Save PDF Export", ".pdf", {{"PDF files", "*.pdf"}, {"All files", "*.*"}},
                                    folder_of(absolute_path(*word_path, native_path_style()),
                                              native_path_style().flavour),
                                    pdf_name);
    }
  } catch (...) {
    if (progress_dialog) progress_dialog->show_again();
    progress("Saving files...");
    throw;
  }
  if (progress_dialog) progress_dialog->show_again();
  progress("Saving files...");
  if (!word_path || !pdf_path) {
    trace("  Save cancelled");
    return false;
  }
  remember_output(*word_path);
  remember_output(*pdf_path);

  try {
    if (same_file(*word_path, *pdf_path)) {
      throw std::runtime_error("the PDF would replace the Word document: " + *pdf_path);
    }
    if (original_doc_path && same_file(*pdf_path, *original_doc_path)) {
      throw std::runtime_error("the chosen document is never overwritten: " + *pdf_path);
    }
    progress("Saving Word document...");
    write_word_output(*word_path);

    progress("Exporting to PDF...");
    last_pdf_exported = export_to_pdf_with_relative_links(*pdf_path);
    if (last_pdf_exported) {
      progress("Save complete!");
      return true;
    }
    progress("Word saved, PDF export failed");
    prompts_.show_message(MessageKind::warning, "Partial Success",
                          "Word document saved successfully!\n"
                          "PDF export failed (possibly due to OneDrive sync issues).\n"
                          "The Word file has working hyperlinks.\n"
                          "\n"
                          "Word file: " + *word_path + "\n"
                          "\n"
                          "To create PDF manually:\n"
                          "1. Open the Word file\n"
                          "2. Go to File > Export > Create PDF/XPS\n"
                          "3. Save as PDF");
    return true;
  } catch (const std::exception& e) {
    progress(std::string("Error: ") + e.what());
    prompts_.show_message(MessageKind::error, "Error", std::string("Could not save documents: ") + e.what());
    return false;
  }
}

}  // namespace parvello

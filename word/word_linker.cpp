// The Word linker's instance and document handling: start-up with Word's
// interactive features turned off (their values remembered and later written
// back), the choice of a document and of the exhibit folder, the working copy
// beside the chosen document, and the clean-up that undoes it all.
//
// The chosen document is only ever opened read-only; every edit goes to the
// working copy, which clean-up deletes unless the user saved an output over
// it.
#include "word/word_linker.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/folder_listing.h"
#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "office/pdf/pdf_links.h"
#include "office/files/new_file.h"
#include "office/pdf/pdf_link_list.h"
#include "office/files/office_error.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// The Options members read and turned off at start-up, in reading order.
constexpr const char* kCheckOptions[] = {"CheckGrammarAsYouType", "CheckSpellingAsYouType",
                                         "SuggestSpellingCorrections"};
// A separate array because turn_off_interactive_features walks each group in its own try block. A
// name that throws ends only its own group: if the first of these is refused, the other two stay
// as they were, while the check options are unaffected.
constexpr const char* kAutoFormatOptions[] = {"AutoFormatAsYouTypeApplyHeadings",
                                              "AutoFormatAsYouTypeApplyBulletedLists",
                                              "AutoFormatAsYouTypeApplyNumberedLists"};
// Application members remembered after the options.
constexpr const char* kApplicationSettings[] = {"ScreenUpdating", "EnableEvents"};

// original_word_settings_ stores just a name and a value, so restore_word_settings uses this
// lookup to choose between set_property and set_option. A name must therefore appear in one group
// only; an option that shared its name with an application member would be written back to the
// wrong place.
bool is_application_setting(const std::string& name) {
  for (const char* member : kApplicationSettings) {
    if (name == member) return true;
  }
  return false;
}

std::string start_up_message(const std::string& error) {
  return "Could not initialize Microsoft Word: " + error +
         "\n\nPlease ensure:\n"
         "1. Word is installed\n"
         "2. Word is not currently busy\n"
         "3. You have proper permissions\n"
         "4. Try closing all Word instances and restarting";
}

// Splits a file name into stem and extension (with its dot); a leading dot
// belongs to the stem.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  // The last dot decides: "brief.v2.docx" gives {"brief.v2", ".docx"}, ".docx" gives {".docx",
  // ""}, and "brief." gives {"brief", "."}. Stem plus extension always yields the original name,
  // so callers can put a suffix between them.
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string bool_text(bool value) { return value ? "True" : "False"; }

}  // namespace

// Word is not started here; the factory is kept until start_word calls it. The prompts are held by
// reference, so they must outlive the linker.
WordAutoLinkerCOM::WordAutoLinkerCOM(UserPrompts& prompts, ApplicationFactory factory)
    : CitationEngine(LinkerKind::word),
      prompts_(prompts),
      factory_(std::move(factory)),
      rewrite_pdf_links_([](const std::string& pdf_path) { return office::fix_word_pdf_encoding(pdf_path); }) {
  set_page_counter(office::pdf_page_count);
}

// Does not run the steps of cleanup(), so the owner calls that first to have Word's settings
// written back.
WordAutoLinkerCOM::~WordAutoLinkerCOM() = default;

Status WordAutoLinkerCOM::configure(const LinkSettings& settings) {
  // The folder goes in before switch_mode, which in Bates mode builds the PDF map straight away;
  // in the other order the map would be built from the earlier folder. Settings without a folder
  // leave the current one in place.
  if (settings.exhibit_folder) set_target_folder(settings.exhibit_folder);
  // The status is held until the end, so the link style and page automation still take effect when
  // the map could not be built.
  Status bates_map = switch_mode(settings.mode == LinkMode::bates, settings.bates_prefix);
  set_black_hyperlinks(settings.hidden_links);
  if (settings.page_automation) {
    set_page_automation(true, settings.exemplary_citation, settings.exemplary_page_number);
  } else {
    set_page_automation(false);
  }
  return bates_map;
}

void WordAutoLinkerCOM::set_black_hyperlinks(bool use_black) { use_black_hyperlinks_ = use_black; }

void WordAutoLinkerCOM::set_bates_mode(bool enabled, const std::string& prefix) {
  // The status of the map build is dropped here; configure is the route that reports it.
  switch_mode(enabled, prefix);
}

Status WordAutoLinkerCOM::switch_mode(bool enabled, const std::string& prefix) {
  set_link_mode(enabled ? LinkMode::bates : LinkMode::exhibit, prefix);
  // The prefix is read back through bates_prefix() after set_link_mode, so the trace shows what
  // the engine holds rather than the argument.
  trace(std::string("Bates mode: ") + (enabled ? "ON" : "OFF") +
        (enabled ? " (prefix '" + bates_prefix() + "')" : ""));
  return enabled ? build_bates_pdf_map() : Status();
}

std::string WordAutoLinkerCOM::get_relative_path_from_original_doc(const std::string& file_path) const {
  // The scan asks once per link, and reading the current directory is a
  // system call: it is read only when some path is relative, which it is not
  // once a document has been chosen.
  static const PathFlavour flavour = native_path_style().flavour;
  // An unset path counts as absolute, since there is nothing in it to resolve against the current
  // directory.
  auto absolute = [](const std::optional<std::string>& path) { return !path || fs::path(*path).is_absolute(); };
  if (absolute(file_path) && absolute(original_doc_path_) && absolute(doc_folder_)) {
    return word_link_path(original_doc_path_, doc_folder_, file_path, PathStyle{flavour, ""});
  }
  return word_link_path(original_doc_path_, doc_folder_, file_path, native_path_style());
}

// Word may be slow to answer the first request after it was started by
// another program, so a failed start is tried once more.
std::unique_ptr<word::Application> WordAutoLinkerCOM::start_word() {
  try {
    // Only an exception leads to the second attempt. A null result is passed on and rejected by
    // initialize_word, and an exception from the second attempt also travels there to become the
    // user's message.
    return factory_("Word.Application");
  } catch (const std::exception& e) {
    trace(std::string("  First attempt to start Word failed: ") + e.what());
    trace("  Retrying...");
    return factory_("Word.Application");
  }
}

void WordAutoLinkerCOM::remember_word_settings() {
  // Emptied first, so that a restart after cleanup does not add a second set of values to the
  // first.
  original_word_settings_.clear();
  auto remember = [&](const std::string& name, bool is_option) {
    // Each member has its own try block. One that cannot be read is left out of the list, so
    // restoring never writes a value that was not actually read.
    try {
      bool value = is_option ? word_app_->get_option(name) : word_app_->get_property(name);
      original_word_settings_.emplace_back(name, value);
      trace("  Remembered " + name + " = " + bool_text(value));
    } catch (const std::exception& e) {
      trace("  ⚠️ Could not read " + name + ": " + e.what());
    }
  };
  for (const char* name : kCheckOptions) remember(name, true);
  for (const char* name : kAutoFormatOptions) remember(name, true);
  for (const char* name : kApplicationSettings) remember(name, false);
}

// Each group is turned off on its own: a Word that refuses one still gets
// the others.
void WordAutoLinkerCOM::turn_off_interactive_features() {
  try {
    for (const char* name : kApplicationSettings) word_app_->set_property(name, false);
  } catch (const std::exception& e) {
    trace(std::string("  ⚠️ Could not turn off screen updating and events: ") + e.what());
  }
  try {
    for (const char* name : kCheckOptions) word_app_->set_option(name, false);
  } catch (const std::exception& e) {
    trace(std::string("  ⚠️ Could not turn off spelling and grammar checks: ") + e.what());
  }
  try {
    for (const char* name : kAutoFormatOptions) word_app_->set_option(name, false);
  } catch (const std::exception& e) {
    trace(std::string("  ⚠️ Could not turn off auto-format: ") + e.what());
  }
}

// Returns true or throws, never false. An instance that is already running is kept with its
// remembered settings, so callers can use this before any work that needs Word.
bool WordAutoLinkerCOM::initialize_word() {
  if (word_app_) return true;

  trace("");
  trace("=== STARTING MICROSOFT WORD ===");
  try {
    word_app_ = start_word();
    if (!word_app_) throw std::runtime_error("no application object was created");

    // These two are not among the remembered settings, so restore_word_settings does not touch
    // them.
    word_app_->set_property("Visible", false);
    word_app_->set_property("DisplayAlerts", false);
    // Must come before the features are turned off; otherwise the remembered values would be
    // false, and clean-up would write false over the user's own choices.
    remember_word_settings();
    turn_off_interactive_features();

    long open_documents = word_app_->documents().count();
    trace("  ✓ Word started (" + std::to_string(open_documents) + " documents open)");
    return true;
  } catch (const std::exception& e) {
    trace(std::string("Error initializing Word: ") + e.what());
    // An instance that started but failed later is not left running.
    if (word_app_) {
      // A failing quit is swallowed so that the first error, the one that explains the failed
      // start, reaches the user.
      try {
        word_app_->quit(false);
      } catch (const std::exception&) {
      }
    }
    // Without this the guard at the top would take the failed instance for a running one at the
    // next call.
    word_app_.reset();
    throw std::runtime_error(start_up_message(e.what()));
  }
}

void WordAutoLinkerCOM::restore_word_settings() {
  // Needs a live Word, so cleanup calls it before quitting. The list is not emptied afterwards; a
  // repeated call writes the same values again.
  if (!word_app_ || original_word_settings_.empty()) {
    trace("  No Word settings to restore");
    return;
  }
  trace("  Restoring Word settings...");
  for (const auto& [name, value] : original_word_settings_) {
    try {
      if (is_application_setting(name)) {
        word_app_->set_property(name, value);
      } else {
        word_app_->set_option(name, value);
      }
      trace("    " + name + " = " + bool_text(value));
    } catch (const std::exception& e) {
      trace("    ⚠️ Could not restore " + name + ": " + e.what());
    }
  }
  // Word keeps its options when a document is closed after they changed.
  try {
    auto blank = word_app_->documents().add();
    blank->close(false);
  } catch (const std::exception& e) {
    trace(std::string("    ⚠️ Could not commit the restored settings: ") + e.what());
  }
}

std::pair<std::string, std::string> WordAutoLinkerCOM::output_names_for(const std::optional<std::string>& chosen_path,
                                                                        LinkMode mode) {
  // The Word name ends in .docx whatever was chosen: "Brief.doc" in Bates mode gives
  // "Brief_with_bates_links.docx" and "Brief_with_bates_links.pdf". With no document chosen,
  // exhibit mode gives "document_with_links.docx" and its PDF counterpart.
  std::string stem = "document";
  if (chosen_path) stem = split_extension(file_name_of(*chosen_path, native_path_style().flavour)).first;
  std::string base = stem + (mode == LinkMode::bates ? "_with_bates_links" : "_with_links");
  return {base + ".docx", base + ".pdf"};
}

std::pair<std::string, std::string> WordAutoLinkerCOM::default_output_names() const {
  return output_names_for(original_doc_path_, link_mode());
}

std::string WordAutoLinkerCOM::working_copy_name_for(const std::string& chosen_path) const {
  PathFlavour flavour = native_path_style().flavour;
  std::string folder = folder_of(chosen_path, flavour);
  auto [stem, extension] = split_extension(file_name_of(chosen_path, flavour));
  // Unlike the output names, this keeps the chosen extension: "Brief.doc" stays a .doc. The
  // suffixes are also spelled out in output_names_for and open_document, so a change to one has to
  // be made in all three.
  std::string base = stem + (in_bates_mode() ? "_with_bates_links" : "_with_links");
  return office::free_name(folder, base, extension);
}

void WordAutoLinkerCOM::close_documents_quietly() {
  // Both pointers are reset even when closing fails, so the next document never starts with a
  // stale one. The path fields are left alone.
  for (auto* document : {&doc_, &original_doc_}) {
    if (!*document) continue;
    try {
      (*document)->close(false);
    } catch (const std::exception&) {
    }
    document->reset();
  }
}

std::optional<std::string> WordAutoLinkerCOM::select_word_document() {
  // Not caught here, unlike in open_document: a failed start leaves this method as an exception,
  // before any chooser is shown.
  initialize_word();

  std::optional<std::string> chosen = prompts_.open_file(
      "Select Word Document", {{"Word documents", "*.docx *.doc"}, {"All files", "*.*"}});
  if (!chosen) return std::nullopt;

  std::error_code ec;
  // With the error code argument, a path that cannot be examined gives false instead of throwing,
  // and ends in the same message as a missing file.
  if (!fs::is_regular_file(fs::path(*chosen), ec)) {
    prompts_.show_message(MessageKind::error, "Error", "File does not exist: " + *chosen);
    return std::nullopt;
  }
  Status opened = open_document(*chosen);
  if (!opened.ok()) {
    prompts_.show_message(MessageKind::error, "Error", opened.message());
    return std::nullopt;
  }
  // doc_folder_ is filled by open_document, so this has to follow it, and the Bates map has to
  // follow this to be built for the new folder.
  set_target_folder(doc_folder_);
  if (in_bates_mode()) build_bates_pdf_map();
  trace("  ✓ Document ready; exhibit folder: " + *target_folder());
  return chosen;
}

Status WordAutoLinkerCOM::open_document(const std::string& path) {
  try {
    // Turns the start-up exception into a Status with its text unchanged. After
    // select_word_document this call returns at once, because Word is already running.
    initialize_word();
  } catch (const std::exception& e) {
    return Status::failed(e.what());
  }
  std::string new_copy;  // set once the working copy file has been written
  std::string new_copy_name;
  std::string chosen_name;
  std::shared_ptr<word::Document> source;
  try {
    std::string absolute = absolute_path(path, native_path_style());
    chosen_name = absolute;
    close_documents_quietly();

    trace("");
    trace("=== OPENING DOCUMENT ===");
    trace("  Chosen: " + absolute);
    // The copy lives in a folder of our own, so that a read-only folder or
    // a run that dies leaves nothing beside the user's document.
    office::PrivateFolder copy_folder = office::value_or_throw(office::PrivateFolder::create("word-copy"));
    auto [stem, extension] = split_extension(file_name_of(absolute, native_path_style().flavour));
    std::string copy_path = copy_folder.file(stem + (in_bates_mode() ? "_with_bates_links" : "_with_links") + extension);
    // Set before the save, while new_copy is set after it: an error from the save itself can then
    // have the copy's name replaced, yet removal is tried only for a file that was written.
    new_copy_name = copy_path;

    source = word_app_->documents().open(absolute, true);
    // After SaveAs2 Word's open document is the copy, no longer the chosen file. It is therefore
    // closed, and both files are opened afresh below: the copy writable, the chosen document
    // read-only.
    source->save_as2(copy_path);
    new_copy = copy_path;
    source->close(false);
    // Tells the catch block that this document is already closed; if the close throws, the pointer
    // is still set and closing is tried once more.
    source.reset();
    trace("  Working copy: " + copy_path);

    doc_ = word_app_->documents().open(copy_path, false);
    original_doc_ = word_app_->documents().open(absolute, true);

    // The fields change only after both documents are open, so a failed open leaves the earlier
    // paths in place.
    doc_folder_ = folder_of(absolute, native_path_style().flavour);
    links_folder_ = doc_folder_;
    original_doc_path_ = absolute;
    working_copy_path_ = copy_path;
    working_folder_ = std::move(copy_folder);  // the earlier document's copy goes with its folder
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("Error opening document: ") + e.what());
    // A working copy that no field refers to would never be cleaned up.
    if (source) {
      try {
        source->close(false);
      } catch (const std::exception&) {
      }
    }
    // An unset working_copy_path_ also compares unequal, so this holds for a first document that
    // failed as well. The documents are closed before the removal because Word may still have the
    // copy open, and Windows refuses to delete a file held that way.
    if (!new_copy.empty() && working_copy_path_ != new_copy) {
      close_documents_quietly();
      std::error_code ec;
      fs::remove(fs::path(new_copy), ec);
    }
    // The working copy is ours; the user knows the file they chose.
    std::string error = e.what();
    if (!new_copy_name.empty()) error = replace_all(error, new_copy_name, chosen_name);
    return Status::failed("Could not open document: " + error);
  }
}

std::optional<std::string> WordAutoLinkerCOM::select_exhibit_folder() {
  std::string title = in_bates_mode() ? "Select Bates PDF Folder" : "Select Exhibit Folder";
  // Starts in the chosen document's folder, or in the current directory when no document has been
  // opened or its folder is empty. Cancelling the chooser leaves the exhibit folder and the map as
  // they were.
  std::string initial = doc_folder_ && !doc_folder_->empty() ? *doc_folder_ : ".";
  std::optional<std::string> folder = prompts_.choose_folder(title, initial);
  if (!folder) return std::nullopt;
  set_target_folder(*folder);
  trace("Exhibit folder: " + *folder);
  if (in_bates_mode()) build_bates_pdf_map();
  return folder;
}

void WordAutoLinkerCOM::remember_output(const std::string& path) {
  // Made absolute at once, so a later change of the current directory cannot alter which file is
  // meant.
  chosen_outputs_.push_back(absolute_path(path, native_path_style()));
}

bool WordAutoLinkerCOM::is_chosen_output(const std::string& path) const {
  std::string absolute = absolute_path(path, native_path_style());
  for (const std::string& output : chosen_outputs_) {
    // The text comparison also works when the file does not exist. fs::equivalent then catches one
    // file under two spellings, such as a different case on Windows or a link; its errors count as
    // no match and the loop goes on.
    if (output == absolute) return true;
    std::error_code ec;
    if (fs::equivalent(fs::path(output), fs::path(absolute), ec) && !ec) return true;
  }
  return false;
}

void WordAutoLinkerCOM::delete_working_copy(const std::optional<std::string>& copy) {
  std::error_code ec;
  if (!copy || !fs::exists(fs::path(*copy), ec)) return;
  // Checked before removal, since the user may have saved an output over the working copy and
  // deleting it would destroy their result.
  if (is_chosen_output(*copy)) {
    trace("  Working copy kept: it was saved as an output: " + *copy);
  } else if (fs::remove(fs::path(*copy), ec) && !ec) {
    trace("  ✓ Deleted working copy: " + *copy);
  } else {
    trace("  ⚠️ Could not delete working copy " + *copy + ": " + ec.message() +
          ". You may need to delete it manually");
  }
}

void WordAutoLinkerCOM::cleanup() {
  try {
    trace("");
    trace("=== CLEANUP ===");
    // The order matters throughout: settings go back while Word still answers, documents close
    // before Word quits, and the copy is deleted only once Word has let go of it. Most steps catch
    // their own failures, so one that fails does not stop those after it.
    restore_word_settings();

    auto close = [](std::shared_ptr<word::Document>& document, const char* what) {
      if (!document) return;
      try {
        // The name is read inside the try block because asking Word for it can fail as well; the
        // pointer is reset either way.
        trace(std::string("  Closing ") + what + ": " + document->name());
        document->close(false);
      } catch (const std::exception& e) {
        trace(std::string("  ⚠️ Could not close ") + what + ": " + e.what());
      }
      document.reset();
    };
    close(doc_, "working document");
    close(original_doc_, "original document");

    if (word_app_) {
      try {
        while (word_app_->documents().count() > 0) {
          // Word's collections count from 1 and shrink as documents close, so the first item is
          // taken each time: three open documents mean three closes of item 1. An exception leaves
          // the loop, so a document that refuses to close is not tried again.
          word_app_->documents().item(1)->close(false);
        }
      } catch (const std::exception& e) {
        trace(std::string("  ⚠️ Could not close remaining documents: ") + e.what());
      }
      try {
        word_app_->quit(false);
        trace("  ✓ Word closed");
      } catch (const std::exception& e) {
        trace(std::string("  ⚠️ Could not quit Word: ") + e.what());
      }
      // Dropped even if quitting failed, so a later initialize_word starts a new instance, and a
      // second cleanup finds no Word to act on.
      word_app_.reset();
    }

    delete_working_copy(working_copy_path_);
    working_folder_.reset();
    if (original_doc_path_) trace("  Original document untouched: " + *original_doc_path_);
  } catch (const std::exception& e) {
    trace(std::string("Error during cleanup: ") + e.what());
  }
}

}  // namespace parvello

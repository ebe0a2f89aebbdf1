// A test double of the Word automation interface.
//
// Documents live on disk in a small line format, so that the working copy,
// the outputs and the clean-up are real files the tests can look at:
//   P <text>    a body paragraph (its range text gets the paragraph mark "\r")
//   F <text>    a footnote
//   E <text>    an endnote
//   B <text>    the "Hyperlink base" property
//   L <story> <start> <end> <address> | <sub-address> | <screen tip>
// Inside a text, "{{...}}" marks characters Word counts in positions but does
// not show in Text (a field code, say), so that Start plus an offset no longer
// addresses the character at that offset.
//
// Every switch of FakeWord::Switches makes one Word member fail the way the
// linker has to cope with.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "word/automation.h"

namespace parvello::testing {

struct FakeLink {
  std::string story;  // "main", "footnotes" or "endnotes"
  long start = 0;
  long end = 0;
  std::string anchor_text;
  std::string address;
  std::optional<std::string> sub_address;
  std::string text_to_display;
  std::string screen_tip;
  std::optional<long> color;
  std::optional<bool> underline;
  bool deleted = false;
};

// One story: characters with their visibility, and the items (paragraphs or
// notes) as [start, end) spans over it.
struct FakeStory {
  std::u32string chars;
  std::vector<bool> hidden;
  std::vector<std::pair<long, long>> items;

  void append_item(const std::string& marked_text, bool paragraph_mark);
  // Inserts visible text at a position, moving the items behind it.
  void insert(long position, const std::string& text);
  std::string visible_text(long start, long end) const;
};

struct FakeDocumentState {
  std::string path;
  bool read_only = false;
  bool closed = false;
  FakeStory main, footnotes, endnotes;
  std::string hyperlink_base;
  std::vector<FakeLink> links;
  int saves = 0;

  FakeStory& story(const std::string& name);
  std::vector<const FakeLink*> live_links() const;
};

// What an export or print call does with the path it is given; a converter
// that runs out of time fails as the LibreOffice bridge does.
enum class ExportAction { write_at_path, write_under_encoded_name, write_nothing, fail, run_out_of_time };

class FakeWord {
 public:
  struct Switches {
    int creation_failures = 0;  // the factory throws this many times first
    bool fail_visible = false;
    bool fail_documents_count = false;
    std::set<std::string> unreadable_settings;
    std::set<std::string> unwritable_settings;
    bool fail_add_blank_document = false;
    bool fail_open = false;
    bool fail_open_for_writing = false;
    bool fail_save = false;
    bool fail_save_as = false;
    bool fail_set_property = false;
    bool fail_paragraph_count = false;
    bool fail_notes = false;
    std::set<long> failing_paragraphs;
    bool fail_text_read = false;
    bool fail_find = false;
    bool refuse_sub_address = false;
    bool refuse_hash_in_address = false;
    bool encode_hash_in_address = false;  // Address reads back "%23" for "#"
    bool fail_hyperlinks = false;
    bool fail_font = false;
    bool fail_close = false;
    bool fail_quit = false;
    // Each export call takes the next action (write_at_path once they run out).
    std::deque<ExportAction> export_actions;
    ExportAction print_action = ExportAction::fail;
    std::string pdf_bytes;  // what an export writes; a small valid PDF by default
  };

  Switches switches;
  std::map<std::string, bool> settings;  // application properties and options by name
  std::vector<std::string> calls;        // "set_option X false", "open P ro", "quit", ...
  std::vector<std::shared_ptr<FakeDocumentState>> documents;  // every document ever opened
  std::vector<std::string> export_paths;  // paths handed to export and print, in order
  std::string active_printer = "Office Printer";
  bool quit = false;
  int creations = 0;
  // Called after every hyperlink the fake adds.
  std::function<void(FakeDocumentState&)> after_link_added;

  FakeWord();

  // The factory to hand to WordAutoLinkerCOM.
  std::function<std::unique_ptr<word::Application>(const std::string&)> factory();

  // The documents still open, newest last.
  std::vector<std::shared_ptr<FakeDocumentState>> open_documents() const;
  // The last document opened for writing from `path`, or saved to it.
  std::shared_ptr<FakeDocumentState> document_at(const std::string& path) const;

  // Writes a fake document file.
  static void write_file(const std::string& path, const std::vector<std::string>& lines);
  static void save_state(const FakeDocumentState& state, const std::string& path);
  static std::shared_ptr<FakeDocumentState> load_state(const std::string& path);
};

}  // namespace parvello::testing

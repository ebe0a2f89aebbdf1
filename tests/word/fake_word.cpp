/*
 * Plays the Word application for tests, with documents held in memory and read from or written to
 * a small text format. Control starts at the factory, whose application opens or adds document
 * states. The document, range, hyperlink and font objects are thin handles on one shared
 * FakeDocumentState, so an edit made through one is seen through the others. Many methods first
 * look at FakeWord::switches and throw where a test asked for a failure, and main calls are logged
 * for the tests to compare. The FakeWord must outlive every handle, because they keep plain
 * references to it.
 */
#include "tests/word/fake_word.h"

#include "core/text.h"
#include "office/convert/libreoffice.h"
#include "tests/word/pdf_fixture.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace parvello::testing {

namespace {



// Folds ASCII letters and nothing else, so a search that ignores case still tells "É" from "é".
char32_t fold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Keeps empty fields and returns at least one element, even for an empty line: "a||b" gives "a",
// "" and "b". load_state relies on this when it reads fields[0] without a check.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : line) {
    if (c == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

// Works on the UTF-8 bytes, not on characters: "é" is the bytes C3 A9 and becomes "%C3%A9". The
// unsigned loop variable keeps c >> 4 within 0 to 15, so it can index the hex digits.
std::string percent_encoded(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    // The test for c < 0x80 comes before isalnum so that the current locale cannot make a byte of
    // a multi-byte character count as a letter.
    if ((c < 0x80 && std::isalnum(c)) || c == '_' || c == '.' || c == '-' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Records colour and underline on a link in the shared state. A link index of -1 means that the
// range does not belong to a hyperlink; the setters then change nothing, but still throw under
// fail_font.
class FakeFont : public word::Font {
 public:
  FakeFont(FakeWord& word, std::shared_ptr<FakeDocumentState> state, long link)
      : word_(word), state_(std::move(state)), link_(link) {}
  void set_color(long color) override {
    if (word_.switches.fail_font) fail("Font is not available");
    if (link_ >= 0) state_->links[link_].color = color;
  }
  void set_underline(bool underline) override {
    if (word_.switches.fail_font) fail("Font is not available");
    if (link_ >= 0) state_->links[link_].underline = underline;
  }

 private:
  FakeWord& word_;
  std::shared_ptr<FakeDocumentState> state_;
  long link_;
};

class FakeRange;

// Refers to its link by index rather than by pointer, because a later add can reallocate the links
// vector and leave a pointer dangling.
class FakeHyperlink : public word::Hyperlink {
 public:
  FakeHyperlink(FakeWord& word, std::shared_ptr<FakeDocumentState> state, long index)
      : word_(word), state_(std::move(state)), index_(index) {}
  std::string address() override;
  // The entry is marked and not erased: erasing it would shift the later links and make other
  // handles point at the wrong index.
  void remove() override { state_->links[index_].deleted = true; }
  void set_address(const std::string& address) override { state_->links[index_].address = address; }
  std::unique_ptr<word::Range> range() override;

 private:
  FakeWord& word_;
  std::shared_ptr<FakeDocumentState> state_;
  long index_;
};

class FakeHyperlinks : public word::Hyperlinks {
 public:
  FakeHyperlinks(FakeWord& word, std::shared_ptr<FakeDocumentState> state)
      : word_(word), state_(std::move(state)) {}
  std::unique_ptr<word::Hyperlink> add(word::Range& anchor, const std::string& address,
                                       const std::optional<std::string>& sub_address,
                                       const std::string& text_to_display,
                                       const std::string& screen_tip) override;

 private:
  FakeWord& word_;
  std::shared_ptr<FakeDocumentState> state_;
};

// A [start_, end_) span over one story, counted in characters including the hidden ones. The
// bounds belong to this handle, so moving them does not affect the document or a duplicate.
class FakeRange : public word::Range {
 public:
  // The state is copied into state_ and not moved, since the hyperlinks_ and font_ members are
  // initialised from the same parameter afterwards.
  FakeRange(FakeWord& word, std::shared_ptr<FakeDocumentState> state, std::string story, long start,
            long end, long link = -1)
      : word_(word),
        state_(state),
        story_(std::move(story)),
        start_(start),
        end_(end),
        hyperlinks_(word, state),
        font_(word, state, link) {}

  std::string text() override {
    if (word_.switches.fail_text_read) fail("Text is not available");
    return state_->story(story_).visible_text(start_, end_);
  }
  long start() override { return start_; }
  long end() override { return end_; }
  // Keeps start_ <= end_ by collapsing the range at the new position: [2, 5) with a start of 8
  // becomes [8, 8). set_end does the same from the other side.
  void set_start(long position) override {
    start_ = position;
    if (end_ < start_) end_ = start_;
  }
  void set_end(long position) override {
    end_ = position;
    if (start_ > end_) start_ = end_;
  }
  std::unique_ptr<word::Range> duplicate() override {
    // The link index is not passed on, so the font of a duplicate has -1 and records nothing.
    return std::make_unique<FakeRange>(word_, state_, story_, start_, end_);
  }
  // Searches the visible characters within the range and, on a match, shrinks this range to it.
  // Without a match the range stays as it was. The unnamed parameters are ignored.
  bool find_execute(const std::string& find_text, bool match_case, bool, bool, bool, int) override {
    if (word_.switches.fail_find) fail("Find failed");
    const FakeStory& story = state_->story(story_);
    // Maps each index in the visible text to its position in the story. For the stored text
    // "a{{XY}}b" the positions are 0 and 3, so finding "ab" gives the range [0, 4), hidden
    // characters included.
    std::vector<long> positions;
    std::u32string visible;
    for (long p = start_; p < end_ && p < static_cast<long>(story.chars.size()); ++p) {
      if (story.hidden[p]) continue;
      positions.push_back(p);
      visible += story.chars[p];
    }
    std::u32string needle = utf8_decode(find_text);
    // An empty needle counts as not found. Once this has passed, at + needle.size() - 1 is a valid
    // index into positions.
    if (needle.empty() || needle.size() > visible.size()) return false;
    for (std::size_t at = 0; at + needle.size() <= visible.size(); ++at) {
      bool same = true;
      for (std::size_t k = 0; k < needle.size() && same; ++k) {
        char32_t a = visible[at + k], b = needle[k];
        same = match_case ? a == b : fold(a) == fold(b);
      }
      if (same) {
        start_ = positions[at];
        // The end is taken from the last matched character plus one and not from start_ plus the
        // needle length, which would fall short when hidden characters lie inside the match.
        end_ = positions[at + needle.size() - 1] + 1;
        return true;
      }
    }
    return false;
  }
  word::Hyperlinks& hyperlinks() override {
    if (word_.switches.fail_hyperlinks) fail("Hyperlinks are not available");
    return hyperlinks_;
  }
  word::Font& font() override { return font_; }

  const std::string& story_name() const { return story_; }

 private:
  FakeWord& word_;
  std::shared_ptr<FakeDocumentState> state_;
  std::string story_;
  long start_, end_;
  FakeHyperlinks hyperlinks_;
  FakeFont font_;
};

std::string FakeHyperlink::address() {
  std::string address = state_->links[index_].address;
  // The encoding applies to reading alone; the stored address keeps its "#", so tests can compare
  // what was set with what is read back.
  if (word_.switches.encode_hash_in_address) {
    std::string encoded;
    for (char c : address) encoded += c == '#' ? std::string("%23") : std::string(1, c);
    return encoded;
  }
  return address;
}

std::unique_ptr<word::Range> FakeHyperlink::range() {
  const FakeLink& link = state_->links[index_];
  // Passing index_ ties the font of the new range to this link, which is how a colour set on it
  // reaches the link's record.
  return std::make_unique<FakeRange>(word_, state_, link.story, link.start, link.end, index_);
}

std::unique_ptr<word::Hyperlink> FakeHyperlinks::add(word::Range& anchor, const std::string& address,
                                                     const std::optional<std::string>& sub_address,
                                                     const std::string& text_to_display,
                                                     const std::string& screen_tip) {
  // Both refusals come before anything is stored, so a refused call leaves the list of links
  // unchanged and the caller can try again with another form of address.
  if (sub_address && word_.switches.refuse_sub_address) fail("SubAddress is not supported");
  if (word_.switches.refuse_hash_in_address && address.find('#') != std::string::npos) {
    fail("Address with '#' is not supported");
  }
  // The anchor has to be a range of this fake, since the story name is not part of what is used
  // through word::Range; another implementation would end in std::bad_cast.
  auto& range = dynamic_cast<FakeRange&>(anchor);
  FakeLink link;
  link.story = range.story_name();
  link.start = range.start();
  link.end = range.end();
  // The visible text is captured now, as evidence of what the link covered when it was added,
  // whatever happens to the story later.
  link.anchor_text = state_->story(link.story).visible_text(link.start, link.end);
  link.address = address;
  link.sub_address = sub_address;
  link.text_to_display = text_to_display;
  link.screen_tip = screen_tip;
  state_->links.push_back(link);
  long index = static_cast<long>(state_->links.size()) - 1;
  // Runs once the link is in the list, so the hook sees it and may change the document between two
  // additions. The index was worked out before, so links the hook appends do not alter it.
  if (word_.after_link_added) word_.after_link_added(*state_);
  return std::make_unique<FakeHyperlink>(word_, state_, index);
}

// Gives the paragraphs or notes of one story by 1-based number. The paragraph switches apply to
// "main" alone, so notes stay readable while paragraphs fail.
class FakeStoryItems : public word::StoryItems {
 public:
  FakeStoryItems(FakeWord& word, std::shared_ptr<FakeDocumentState> state, std::string story)
      : word_(word), state_(std::move(state)), story_(std::move(story)) {}
  long count() override {
    if (story_ == "main" && word_.switches.fail_paragraph_count) fail("Paragraphs are not available");
    return static_cast<long>(state_->story(story_).items.size());
  }
  std::unique_ptr<word::Range> item_range(long index) override {
    if (story_ == "main" && word_.switches.failing_paragraphs.count(index)) {
      fail("Paragraph " + std::to_string(index) + " is not available");
    }
    // Index 1 is the first item. An index of 0 or past the end throws std::out_of_range from at().
    auto [start, end] = state_->story(story_).items.at(index - 1);
    return std::make_unique<FakeRange>(word_, state_, story_, start, end);
  }

 private:
  FakeWord& word_;
  std::shared_ptr<FakeDocumentState> state_;
  std::string story_;
};

// Carries out one scripted outcome, shared by export and printing. The path is recorded before the
// outcome is chosen, so export_paths also lists the attempts that fail.
void write_pdf_for(FakeWord& word, ExportAction action, const std::string& path) {
  word.export_paths.push_back(path);
  switch (action) {
    case ExportAction::fail:
      fail("The export failed");
    case ExportAction::run_out_of_time:
      // Thrown as a type of its own and not through fail(), so that the caller can tell a timeout
      // from an ordinary refusal.
      throw office::TimeLimitExceeded("LibreOffice could not convert " + path +
                                      ": soffice did not finish within 120 seconds");
    // Returns without an error and without a file, so the caller can learn of the missing output
    // only by looking for it.
    case ExportAction::write_nothing:
      return;
    case ExportAction::write_at_path:
      std::ofstream(path, std::ios::binary) << word.switches.pdf_bytes;
      return;
    case ExportAction::write_under_encoded_name: {
      // Only the file name is encoded and the folder stays the same: "out/My Brief.pdf" is written
      // as "out/My%20Brief.pdf".
      fs::path p(path);
      std::ofstream(p.parent_path() / percent_encoded(p.filename().string()), std::ios::binary)
          << word.switches.pdf_bytes;
      return;
    }
  }
}

class FakeDocument : public word::Document {
 public:
  FakeDocument(FakeWord& word, std::shared_ptr<FakeDocumentState> state)
      : word_(word),
        state_(state),
        paragraphs_(word, state, "main"),
        footnotes_(word, state, "footnotes"),
        endnotes_(word, state, "endnotes") {}

  std::string name() override { return fs::path(state_->path).filename().string(); }
  // After a successful save the document belongs to the new path, as document_at() and later
  // save() calls see it, and it becomes writable. A failure leaves the path and the read-only flag
  // as they were, though the call is already logged.
  void save_as2(const std::string& path) override {
    word_.calls.push_back("save_as2 " + path);
    if (word_.switches.fail_save_as) fail("SaveAs2 failed");
    FakeWord::save_state(*state_, path);
    state_->path = path;
    state_->read_only = false;
  }
  void save() override {
    word_.calls.push_back("save " + state_->path);
    if (word_.switches.fail_save) fail("Save failed");
    if (state_->read_only) fail("The document is read-only");
    FakeWord::save_state(*state_, state_->path);
    ++state_->saves;
  }
  // Marks the state as closed but leaves it in FakeWord::documents, so tests can still examine it.
  // When the switch makes closing fail, the document continues to count as open.
  void close(bool) override {
    word_.calls.push_back("close " + state_->path);
    if (word_.switches.fail_close) fail("Close failed");
    state_->closed = true;
  }
  word::StoryItems& paragraphs() override { return paragraphs_; }
  word::StoryItems& footnotes() override {
    if (word_.switches.fail_notes) fail("Footnotes are not available");
    return footnotes_;
  }
  word::StoryItems& endnotes() override {
    if (word_.switches.fail_notes) fail("Endnotes are not available");
    return endnotes_;
  }
  std::vector<std::unique_ptr<word::Hyperlink>> every_hyperlink() override {
    std::vector<std::unique_ptr<word::Hyperlink>> links;
    for (std::size_t i = 0; i < state_->links.size(); ++i) {
      // The handle gets the position in the full list, not in the filtered result: with link 0
      // deleted, the first handle returned has index 1.
      if (!state_->links[i].deleted) links.push_back(std::make_unique<FakeHyperlink>(word_, state_, static_cast<long>(i)));
    }
    return links;
  }
  void set_builtin_property(const std::string& name, const std::string& value) override {
    if (word_.switches.fail_set_property) fail("BuiltInDocumentProperties failed");
    // Other property names are accepted and ignored.
    if (name == "Hyperlink base") state_->hyperlink_base = value;
  }
  void export_as_fixed_format(const std::string& output_file_name, int export_format) override {
    if (export_format != 17) fail("Unexpected export format");
    ExportAction action = ExportAction::write_at_path;
    if (!word_.switches.export_actions.empty()) {
      action = word_.switches.export_actions.front();
      // The action leaves the queue before it runs, so one that throws is used up as well. With
      // {fail, write_at_path} the first call throws, the second writes, and a third falls back to
      // write_at_path.
      word_.switches.export_actions.pop_front();
    }
    write_pdf_for(word_, action, output_file_name);
  }
  void print_out(const std::string& output_file_name, bool print_to_file) override {
    if (!print_to_file) fail("Printing to paper is not supported");
    // The printer is logged at the moment of printing, so a test can check it even after the
    // caller has set the previous one back.
    word_.calls.push_back("print_out on " + word_.active_printer);
    write_pdf_for(word_, word_.switches.print_action, output_file_name);
  }

 private:
  FakeWord& word_;
  std::shared_ptr<FakeDocumentState> state_;
  FakeStoryItems paragraphs_, footnotes_, endnotes_;
};

class FakeDocuments : public word::Documents {
 public:
  explicit FakeDocuments(FakeWord& word) : word_(word) {}
  long count() override {
    if (word_.switches.fail_documents_count) fail("Documents are not available");
    return static_cast<long>(word_.open_documents().size());
  }
  std::shared_ptr<word::Document> item(long index) override {
    // Numbers run from 1 over the documents still open, so closing one moves the later ones down.
    return std::make_shared<FakeDocument>(word_, word_.open_documents().at(index - 1));
  }
  std::shared_ptr<word::Document> open(const std::string& path, bool read_only) override {
    // Logged before the failure check, so refused attempts show in the log too, with " ro" or "
    // rw" telling how the document was asked for.
    word_.calls.push_back("open " + path + (read_only ? " ro" : " rw"));
    if (word_.switches.fail_open || (!read_only && word_.switches.fail_open_for_writing)) {
      fail("Could not open " + path);
    }
    // Every open reads the file afresh into a new state; two opens of one path share nothing but
    // what has been saved to disk.
    auto state = FakeWord::load_state(path);
    state->read_only = read_only;
    word_.documents.push_back(state);
    return std::make_shared<FakeDocument>(word_, state);
  }
  std::shared_ptr<word::Document> add() override {
    word_.calls.push_back("add");
    if (word_.switches.fail_add_blank_document) fail("Documents.Add failed");
    auto state = std::make_shared<FakeDocumentState>();
    word_.documents.push_back(state);
    return std::make_shared<FakeDocument>(word_, state);
  }

 private:
  FakeWord& word_;
};

// Application properties and options live in the same settings map, so a name means the same
// through either pair of methods.
class FakeApplication : public word::Application {
 public:
  explicit FakeApplication(FakeWord& word) : word_(word), documents_(word) {}
  bool get_property(const std::string& name) override { return read(name); }
  void set_property(const std::string& name, bool value) override {
    if (name == "Visible" && word_.switches.fail_visible) fail("Visible cannot be set");
    write(name, value);
  }
  bool get_option(const std::string& name) override { return read(name); }
  void set_option(const std::string& name, bool value) override { write(name, value); }
  word::Documents& documents() override { return documents_; }
  std::string active_printer() override { return word_.active_printer; }
  void set_active_printer(const std::string& printer) override { word_.active_printer = printer; }
  void quit(bool) override {
    word_.calls.push_back("quit");
    if (word_.switches.fail_quit) fail("Quit failed");
    word_.quit = true;
  }

 private:
  bool read(const std::string& name) {
    if (word_.switches.unreadable_settings.count(name)) fail(name + " cannot be read");
    // A name that was never set throws std::out_of_range, which is why the FakeWord constructor
    // fills in the known ones.
    return word_.settings.at(name);
  }
  void write(const std::string& name, bool value) {
    // Gives entries such as "set Visible false". The entry is made before the unwritable check, so
    // a refused write is logged while the setting keeps its value.
    word_.calls.push_back("set " + name + " " + (value ? "true" : "false"));
    if (word_.switches.unwritable_settings.count(name)) fail(name + " cannot be written");
    word_.settings[name] = value;
  }

  FakeWord& word_;
  FakeDocuments documents_;
};

}  // namespace

// Appends one item and records its span. "ab{{XY}}c" with a paragraph mark is stored as the six
// characters a, b, X, Y, c and "\r", with X and Y hidden, and in an empty story spans [0, 6). Each
// "{{" needs its "}}". chars and hidden must grow together, since they are read with the same
// index.
void FakeStory::append_item(const std::string& marked_text, bool paragraph_mark) {
  long start = static_cast<long>(chars.size());
  std::size_t pos = 0;
  while (pos < marked_text.size()) {
    std::size_t open = marked_text.find("{{", pos);
    std::string visible = marked_text.substr(pos, open == std::string::npos ? std::string::npos : open - pos);
    for (char32_t c : utf8_decode(visible)) {
      chars += c;
      hidden.push_back(false);
    }
    if (open == std::string::npos) break;
    std::size_t close = marked_text.find("}}", open);
    for (char32_t c : utf8_decode(marked_text.substr(open + 2, close - open - 2))) {
      chars += c;
      hidden.push_back(true);
    }
    pos = close + 2;
  }
  if (paragraph_mark) {
    chars += U'\r';
    hidden.push_back(false);
  }
  items.emplace_back(start, static_cast<long>(chars.size()));
}

void FakeStory::insert(long position, const std::string& text) {
  std::u32string added = utf8_decode(text);
  long n = static_cast<long>(added.size());
  chars.insert(static_cast<std::size_t>(position), added);
  hidden.insert(hidden.begin() + position, added.size(), false);
  // An item that starts exactly at the position takes in the new text, while one that ends there
  // does not. Inserting two characters at 5 leaves [0, 5) alone and turns [5, 9) into [5, 11).
  for (auto& [start, end] : items) {
    if (start > position) start += n;
    if (end > position) end += n;
  }
}

std::string FakeStory::visible_text(long start, long end) const {
  std::string out;
  // Bounds outside the story are clamped, so an oversized range gives the text there is and a
  // reversed one gives an empty string.
  for (long p = std::max(0L, start); p < end && p < static_cast<long>(chars.size()); ++p) {
    if (!hidden[p]) out += utf8_encode(chars[p]);
  }
  return out;
}

FakeStory& FakeDocumentState::story(const std::string& name) {
  if (name == "footnotes") return footnotes;
  if (name == "endnotes") return endnotes;
  return main;
}

std::vector<const FakeLink*> FakeDocumentState::live_links() const {
  std::vector<const FakeLink*> out;
  for (const FakeLink& link : links) {
    if (!link.deleted) out.push_back(&link);
  }
  return out;
}

FakeWord::FakeWord() {
  for (const char* name : {"Visible", "DisplayAlerts", "ScreenUpdating", "EnableEvents", "CheckGrammarAsYouType",
                           "CheckSpellingAsYouType", "SuggestSpellingCorrections",
                           "AutoFormatAsYouTypeApplyHeadings", "AutoFormatAsYouTypeApplyBulletedLists",
                           "AutoFormatAsYouTypeApplyNumberedLists"}) {
    // Everything starts as true, so a test can see which settings were switched off and whether
    // they were restored.
    settings[name] = true;
  }
  switches.pdf_bytes = pdf_with_links({});
}

std::function<std::unique_ptr<word::Application>(const std::string&)> FakeWord::factory() {
  // The function holds a pointer to this FakeWord, which must therefore stay in place while the
  // function is in use. A wrong identifier does not use up a scripted creation failure, and
  // creations counts the successes alone.
  return [this](const std::string& prog_id) -> std::unique_ptr<word::Application> {
    if (prog_id != "Word.Application") fail("Unknown programmatic identifier " + prog_id);
    if (switches.creation_failures > 0) {
      --switches.creation_failures;
      fail("Word is not installed");
    }
    ++creations;
    return std::make_unique<FakeApplication>(*this);
  };
}

std::vector<std::shared_ptr<FakeDocumentState>> FakeWord::open_documents() const {
  std::vector<std::shared_ptr<FakeDocumentState>> out;
  for (const auto& state : documents) {
    if (!state->closed) out.push_back(state);
  }
  return out;
}

std::shared_ptr<FakeDocumentState> FakeWord::document_at(const std::string& path) const {
  // Searches from the newest, so a path opened twice gives the later state. Closed documents are
  // found as well.
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    if ((*it)->path == path) return *it;
  }
  return nullptr;
}

void FakeWord::write_file(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\n";
}

// Writes the format load_state reads. Of a link, the anchor text, display text, colour and
// underline are not written, so they are back at their defaults after reloading.
void FakeWord::save_state(const FakeDocumentState& state, const std::string& path) {
  std::ostringstream out;
  auto write_story = [&](const FakeStory& story, const char* tag, bool paragraph_mark) {
    for (auto [start, end] : story.items) {
      out << tag << " ";
      bool in_hidden = false;
      // The paragraph mark is left out because load_state adds it again for each P line; writing
      // it would double it on every round trip.
      long last = paragraph_mark ? end - 1 : end;
      for (long p = start; p < last; ++p) {
        // Braces are written where visibility changes, so a run of hidden characters gets one
        // pair: a, b, hidden X and Y, then c comes out as "ab{{XY}}c".
        if (story.hidden[p] != in_hidden) {
          out << (story.hidden[p] ? "{{" : "}}");
          in_hidden = story.hidden[p];
        }
        out << utf8_encode(story.chars[p]);
      }
      if (in_hidden) out << "}}";
      out << "\n";
    }
  };
  write_story(state.main, "P", true);
  write_story(state.footnotes, "F", false);
  write_story(state.endnotes, "E", false);
  out << "B " << state.hyperlink_base << "\n";
  for (const FakeLink& link : state.links) {
    if (link.deleted) continue;
    out << "L " << link.story << " " << link.start << " " << link.end << " " << link.address << " | "
        << link.sub_address.value_or("") << " | " << link.screen_tip << "\n";
  }
  std::ofstream(path, std::ios::binary) << out.str();
}

std::shared_ptr<FakeDocumentState> FakeWord::load_state(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("No such document: " + path);
  auto state = std::make_shared<FakeDocumentState>();
  state->path = path;
  std::string line;
  while (std::getline(in, line)) {
    // Two characters are the tag and its space. "P " alone is therefore an empty paragraph, while
    // a blank line is skipped.
    if (line.size() < 2) continue;
    std::string rest = line.substr(2);
    switch (line[0]) {
      case 'P': state->main.append_item(rest, true); break;
      case 'F': state->footnotes.append_item(rest, false); break;
      case 'E': state->endnotes.append_item(rest, false); break;
      case 'B': state->hyperlink_base = rest; break;
      case 'L': {
        // "main 0 5 a.pdf | p1 | tip" splits into "main 0 5 a.pdf ", " p1 " and " tip", and the
        // spaces around the bars are removed below. None of the texts may contain "|", because it
        // would start a new field.
        std::vector<std::string> fields = split(rest, '|');
        std::istringstream head(fields[0]);
        FakeLink link;
        head >> link.story >> link.start >> link.end;
        // Takes the rest of the field and not one word, so an address may contain spaces.
        std::getline(head >> std::ws, link.address);
        if (!link.address.empty() && link.address.back() == ' ') link.address.pop_back();
        // An absent sub-address is saved as two spaces between the bars. The size check leaves it
        // unset, so an empty sub-address also comes back as unset.
        if (fields.size() > 1 && fields[1].size() > 2) link.sub_address = fields[1].substr(1, fields[1].size() - 2);
        if (fields.size() > 2 && !fields[2].empty()) link.screen_tip = fields[2].substr(1);
        state->links.push_back(link);
        break;
      }
      default: fail("Not a fake Word document: " + path);
    }
  }
  return state;
}

}  // namespace parvello::testing

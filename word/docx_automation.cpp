// The Word automation interface on our own .docx implementation.
//
// create_application("Word.Application") returns an application whose
// documents are office::DocxDocument objects; every other object (ranges,
// story items, hyperlinks, fonts) is a thin view that names a story and a
// span of characters and forwards to the document. Word's interactive
// settings have no meaning here, so they are plain stored values that read
// back what was written; a name Word does not have fails as it would.
// A range keeps the positions it was given: an edit that changes the length
// of the text (a display text that replaces the anchor's) does not move
// other ranges, as Word would.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "office/docx/docx_document.h"
#include "word/automation.h"

namespace parvello::word {

namespace {

using office::DocxDocument;
using office::HyperlinkRef;
using office::OfficeError;
using office::Span;
using office::Story;

// The only format export_as_fixed_format accepts. Its error message spells out 17 by hand, so the
// two must change together.
constexpr int kPdfFormat = 17;
constexpr const char* kHyperlinkBaseProperty = "Hyperlink base";

// What a document and every object reached from it share: the document,
// until it is closed.
class DocumentHandle {
 public:
  explicit DocumentHandle(std::unique_ptr<DocxDocument> document) : document_(std::move(document)) {}
  // Every view reaches the document through this call, so after close() they fail with OfficeError
  // instead of touching a destroyed object. Don't store the returned reference beyond the current
  // operation, because close() ends its lifetime.
  DocxDocument& get() {
    if (!document_) throw OfficeError("The document has been closed");
    return *document_;
  }
  bool closed() const { return !document_; }
  // Destroys the document at once, even while ranges and hyperlinks still share the handle. What
  // they keep alive is then only the empty handle.
  void close() { document_.reset(); }

 private:
  std::unique_ptr<DocxDocument> document_;
};

using SharedHandle = std::shared_ptr<DocumentHandle>;

// Declared early because DocxRange holds the font and hyperlinks views by value while they refer
// back to it. Their member functions that use the range are defined after the full class.
class DocxRange;

// Has no span of its own: each setter reads the range's current span, so moving the range also
// moves what the font formats.
class DocxFont : public Font {
 public:
  explicit DocxFont(DocxRange& range) : range_(range) {}
  void set_color(long color) override;
  void set_underline(bool underline) override;

 private:
  // Refers to the range that contains this object, so a Font& obtained from a range must not
  // outlive that range.
  DocxRange& range_;
};

class DocxHyperlinks : public Hyperlinks {
 public:
  explicit DocxHyperlinks(DocxRange& range) : range_(range) {}
  std::unique_ptr<Hyperlink> add(Range& anchor, const std::string& address,
                                 const std::optional<std::string>& sub_address,
                                 const std::string& text_to_display,
                                 const std::string& screen_tip) override;

 private:
  DocxRange& range_;
};

class DocxRange : public Range {
 public:
  // The span is stored as given; only set_start and set_end clamp. The two views receive *this
  // before construction has finished, which works because they merely store the reference.
  DocxRange(SharedHandle handle, Story story, Span span)
      : handle_(std::move(handle)), story_(story), span_(span), hyperlinks_(*this), font_(*this) {}

  std::string text() override { return document().text(story_, span_); }
  long start() override { return span_.start; }
  long end() override { return span_.end; }
  // Keeps start <= end by pushing the end along. In a story of length 100, a range 10..20 becomes
  // 30..30 after set_start(30), and 0..20 after set_start(-5). On a closed document clamp throws
  // before the span changes.
  void set_start(long position) override {
    span_.start = clamp(position);
    span_.end = std::max(span_.end, span_.start);
  }
  // The mirror of set_start: here the start gives way, so 10..20 becomes 4..4 after set_end(4).
  void set_end(long position) override {
    span_.end = clamp(position);
    span_.start = std::min(span_.start, span_.end);
  }
  std::unique_ptr<Range> duplicate() override {
    // Built through the constructor rather than copied: a memberwise copy would leave the new
    // range's font and hyperlinks views referring to this one.
    return std::make_unique<DocxRange>(handle_, story_, span_);
  }
  bool find_execute(const std::string& find_text, bool match_case, bool match_whole_word,
                    bool match_wildcards, bool forward, int wrap) override {
    // Unsupported options are refused rather than ignored, since ignoring them would return
    // matches the caller did not ask for.
    if (match_whole_word || match_wildcards || !forward || wrap != 0) {
      throw OfficeError("Find supports only a plain forward search that stops at the range's end");
    }
    std::optional<Span> found = document().find(story_, span_, find_text, match_case);
    // A match shrinks the range to itself: searching 0..50 with a hit at 12..17 leaves 12..17. To
    // look for the next hit the caller must set both the start and the end again. Without a match
    // the range stays as it was.
    if (found) span_ = *found;
    return found.has_value();
  }
  Hyperlinks& hyperlinks() override { return hyperlinks_; }
  Font& font() override { return font_; }

  DocxDocument& document() { return handle_->get(); }
  const SharedHandle& handle() const { return handle_; }
  Story story() const { return story_; }
  Span span() const { return span_; }

 private:
  // The story length is asked for on each call because edits can change it.
  long clamp(long position) { return std::clamp(position, 0L, document().story_length(story_)); }

  SharedHandle handle_;
  Story story_;
  Span span_;
  DocxHyperlinks hyperlinks_;
  DocxFont font_;
};

void DocxFont::set_color(long color) {
  range_.document().set_color(range_.story(), range_.span(), color);
}

void DocxFont::set_underline(bool underline) {
  range_.document().set_underline(range_.story(), range_.span(), underline);
}

// Holds a reference to the link rather than its position, so the address and the span are looked
// up in the document at each call.
class DocxHyperlink : public Hyperlink {
 public:
  DocxHyperlink(SharedHandle handle, HyperlinkRef link) : handle_(std::move(handle)), link_(std::move(link)) {}
  std::string address() override { return handle_->get().hyperlink_address(link_); }
  void set_address(const std::string& address) override { handle_->get().set_hyperlink_address(link_, address); }
  void remove() override { handle_->get().remove_hyperlink(link_); }
  std::unique_ptr<Range> range() override {
    // The result is a snapshot of the link's span at this moment; it does not follow the link
    // through later edits.
    return std::make_unique<DocxRange>(handle_, link_.story, handle_->get().hyperlink_span(link_));
  }

 private:
  SharedHandle handle_;
  HyperlinkRef link_;
};

std::unique_ptr<Hyperlink> DocxHyperlinks::add(Range& anchor, const std::string& address,
                                               const std::optional<std::string>& sub_address,
                                               const std::string& text_to_display,
                                               const std::string& screen_tip) {
  // The cast gives null for a Range of another implementation. Comparing handles then rejects a
  // range from another document, and comparing stories rejects, say, a footnote range used against
  // the main text, where equal positions mean different characters.
  auto* ours = dynamic_cast<DocxRange*>(&anchor);
  if (ours == nullptr || ours->handle() != range_.handle() || ours->story() != range_.story()) {
    throw OfficeError("The hyperlink anchor is not a range of this document's text");
  }
  Span outer = range_.span();
  Span inner = ours->span();
  // Touching the borders is allowed: for a range 10..30 the anchor 10..30 passes, while 5..15 is
  // refused. The range itself can therefore serve as its own anchor.
  if (inner.start < outer.start || inner.end > outer.end) {
    throw OfficeError("The hyperlink anchor lies outside the range");
  }
  HyperlinkRef link = range_.document().add_hyperlink(ours->story(), inner, address, sub_address,
                                                      text_to_display, screen_tip);
  return std::make_unique<DocxHyperlink>(range_.handle(), std::move(link));
}

// One class serves three collections: the main story is divided into paragraphs, the other stories
// into notes.
class DocxStoryItems : public StoryItems {
 public:
  DocxStoryItems(SharedHandle handle, Story story) : handle_(std::move(handle)), story_(story) {}

  long count() override {
    DocxDocument& document = handle_->get();
    return story_ == Story::main ? document.paragraph_count() : document.note_count(story_);
  }
  std::unique_ptr<Range> item_range(long index) override {
    DocxDocument& document = handle_->get();
    // Callers count from 1 and the document from 0, so item 1 is paragraph(0) or note(story_, 0).
    Span span = story_ == Story::main ? document.paragraph(index - 1) : document.note(story_, index - 1);
    return std::make_unique<DocxRange>(handle_, story_, span);
  }

 private:
  SharedHandle handle_;
  Story story_;
};

class DocxWordDocument : public Document {
 public:
  explicit DocxWordDocument(std::unique_ptr<DocxDocument> document)
      : handle_(std::make_shared<DocumentHandle>(std::move(document))),
        paragraphs_(handle_, Story::main),
        footnotes_(handle_, Story::footnotes),
        endnotes_(handle_, Story::endnotes) {}

  std::string name() override { return handle_->get().name(); }
  void save_as2(const std::string& path) override { handle_->get().save_as(path); }
  void save() override { handle_->get().save(); }
  void close(bool save_changes) override {
    // Saving comes first, so if it throws the document stays open and the changes in memory are
    // not lost.
    if (save_changes) save();
    handle_->get();  // closing twice fails, as in Word
    handle_->close();
  }
  StoryItems& paragraphs() override { return paragraphs_; }
  StoryItems& footnotes() override { return footnotes_; }
  StoryItems& endnotes() override { return endnotes_; }
  // The list is a snapshot. Each entry shares the handle, so it may outlive this object, but it
  // fails once the document is closed.
  std::vector<std::unique_ptr<Hyperlink>> every_hyperlink() override {
    std::vector<std::unique_ptr<Hyperlink>> links;
    for (HyperlinkRef& link : handle_->get().hyperlinks()) {
      links.push_back(std::make_unique<DocxHyperlink>(handle_, std::move(link)));
    }
    return links;
  }
  void set_builtin_property(const std::string& name, const std::string& value) override {
    // Case is ignored, so "hyperlink base" is accepted too. Any other name throws before the
    // document is touched.
    if (!equals_ignore_case_ascii(name, kHyperlinkBaseProperty)) {
      throw OfficeError("Document property not supported: " + name);
    }
    handle_->get().set_hyperlink_base(value);
  }
  void export_as_fixed_format(const std::string& output_file_name, int export_format) override {
    if (export_format != kPdfFormat) {
      throw OfficeError("Export format " + std::to_string(export_format) +
                        " is not supported; only PDF (17) is");
    }
    handle_->get().export_pdf(output_file_name);
  }
  void print_out(const std::string&, bool) override {
    throw OfficeError(
        "Printing is not available: there is no \"Microsoft Print to PDF\" printer on this platform");
  }

  bool closed() const { return handle_->closed(); }

 private:
  // Must stay declared before the three collections: members are initialised in declaration order,
  // and each collection copies this handle.
  SharedHandle handle_;
  DocxStoryItems paragraphs_;
  DocxStoryItems footnotes_;
  DocxStoryItems endnotes_;
};

// Documents close themselves without telling this list, so count, item and close_all prune it
// before relying on its contents.
class DocxDocuments : public Documents {
 public:
  long count() override {
    prune();
    return static_cast<long>(open_.size());
  }
  // Indexes start at 1 and follow the order of opening. They shift when a document closes: with A,
  // B and C open, closing A makes B item 1.
  std::shared_ptr<Document> item(long index) override {
    prune();
    if (index < 1 || index > static_cast<long>(open_.size())) {
      throw OfficeError("No document " + std::to_string(index) + " is open");
    }
    return open_[static_cast<std::size_t>(index - 1)];
  }
  std::shared_ptr<Document> open(const std::string& path, bool read_only) override {
    return keep(DocxDocument::open(path, read_only));
  }
  std::shared_ptr<Document> add() override { return keep(DocxDocument::create_blank()); }

  void close_all(bool save_changes) {
    // Needed because close() throws on a document that is already closed, which would stop the
    // loop before the remaining ones.
    prune();
    for (const auto& document : open_) document->close(save_changes);
    open_.clear();
  }

 private:
  // The caller and the list share one object, which is how a close() made by the caller becomes
  // visible to prune().
  std::shared_ptr<Document> keep(std::unique_ptr<DocxDocument> document) {
    auto made = std::make_shared<DocxWordDocument>(std::move(document));
    open_.push_back(made);
    return made;
  }
  void prune() {
    // remove_if keeps the order of the remaining documents, on which the numbering in item()
    // depends.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const auto& d) { return d->closed(); }),
                open_.end());
  }

  std::vector<std::shared_ptr<DocxWordDocument>> open_;
};

class DocxApplication : public Application {
 public:
  bool get_property(const std::string& name) override { return setting(properties_, name, "property"); }
  void set_property(const std::string& name, bool value) override {
    // setting returns a reference into the map, so the assignment changes the stored value.
    setting(properties_, name, "property") = value;
  }
  bool get_option(const std::string& name) override { return setting(options_, name, "option"); }
  void set_option(const std::string& name, bool value) override {
    setting(options_, name, "option") = value;
  }
  Documents& documents() override {
    running();
    return documents_;
  }
  std::string active_printer() override {
    running();
    return printer_;
  }
  void set_active_printer(const std::string& printer) override {
    running();
    printer_ = printer;
  }
  void quit(bool save_changes) override {
    running();
    documents_.close_all(save_changes);
    // Set last: if saving or closing a document throws, the application still counts as running
    // and quit can be called again.
    quit_ = true;
  }

 private:
  void running() const {
    if (quit_) throw OfficeError("Word has quit");
  }
  // Uses find rather than operator[], which would silently add an unknown name. Names are
  // case-sensitive, so "visible" fails where "Visible" works; kind serves only the error message.
  bool& setting(std::map<std::string, bool>& settings, const std::string& name, const char* kind) {
    running();
    auto it = settings.find(name);
    if (it == settings.end()) throw OfficeError("Word has no " + std::string(kind) + " " + name);
    return it->second;
  }

  // The keys listed here and in options_ are the full set of accepted names, as nothing adds
  // entries later.
  std::map<std::string, bool> properties_ = {
      {"Visible", false}, {"DisplayAlerts", true}, {"ScreenUpdating", true}, {"EnableEvents", true}};
  std::map<std::string, bool> options_ = {
      {"CheckGrammarAsYouType", true},
      {"CheckSpellingAsYouType", true},
      {"SuggestSpellingCorrections", true},
      {"AutoFormatAsYouTypeApplyHeadings", true},
      {"AutoFormatAsYouTypeApplyBulletedLists", true},
      {"AutoFormatAsYouTypeApplyNumberedLists", true}};
  DocxDocuments documents_;
  std::string printer_ = "Default printer";
  bool quit_ = false;
};

}  // namespace

// The identifier must match exactly, including case. Each call returns a separate application with
// its own documents, settings and printer name.
std::unique_ptr<Application> create_application(const std::string& prog_id) {
  if (prog_id != "Word.Application") {
    throw OfficeError("No application is registered as " + prog_id);
  }
  return std::make_unique<DocxApplication>();
}

}  // namespace parvello::word

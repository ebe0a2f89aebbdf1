// The document scan: every body paragraph, footnote and endnote of the working
// copy is searched for citations, and each citation that names a file gets a
// hyperlink exactly over its text.
//
// Within a range the citations are collected first and linked from the last
// to the first, so that a link never moves the positions of those still to
// come. Before each link the position is checked against Word's current text;
// when Word's positions do not line up with the text (fields, embedded
// objects), Word's own Find locates the citation instead. Positions here are
// characters; the regular expressions report bytes, converted on the spot.
//
// Nothing fails to the caller: every range, every citation and every Word
// call is guarded, and the scan ends with the number of links it added. What
// became of each citation, and why the scan could not run, goes into the
// run's outcome.
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <utility>
#include <variant>

#include "core/folder_listing.h"
#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"
#include "word/word_linker.h"

namespace parvello {

// One accepted citation of a range; positions in characters of the range's
// text, end exclusive.
struct WordAutoLinkerCOM::Hit {
  std::string reference;
  std::size_t start_pos = 0;
  std::size_t end_pos = 0;
  MatchItem file_info;
  std::string identifier;  // exhibit citations
  // A later member of a list ("4" of "Exhibits 3 and 4"): Word's Find would
  // take the first "4" of the range, so only the offset may place it.
  bool bare_identifier = false;
};

// Where a link goes and what it says about itself.
struct WordAutoLinkerCOM::LinkPlan {
  std::string file;     // the target file's absolute path
  std::string address;  // its path relative to the chosen document
  std::optional<long long> page;
  std::string screen_tip;
  std::optional<long long> cited_page;  // as written, also when past the end of the file
  PageCheck check;  // what the check of the cited page against the file found

  std::string target() const { return page ? address + "#page=" + std::to_string(*page) : address; }
};

struct WordAutoLinkerCOM::ScanProgress {
  const ProgressCallback& callback;
  long total = 0;
  long done = 0;

  void report(const std::string& status) const { report(done, total, status); }
  void report(long done_items, long total_items, const std::string& status) const {
    if (!callback) return;
    int percent = 0;
    if (total_items > 0) {
      percent = static_cast<int>(std::floor(static_cast<double>(done_items) /
                                            static_cast<double>(total_items) * 100.0));
    }
    callback(percent, status);
  }
};

namespace {

// Word colours are BGR values: 0xFF0000 is blue.
constexpr long kBlue = 16711680;
constexpr long kBlack = 0;
// How far after a citation its page may stand: "Ex. 5, a letter of 3 May
// 2021 from counsel to the court, at p. 12" still counts.
constexpr std::size_t kPageContextLength = 150;
// How far a citation may have moved from where the scan read it (Word counts
// some fields and marks as characters that its text does not show).
constexpr std::size_t kRelocationSlack = 5;
// Paragraphs between two progress reports: one repaint per paragraph would
// slow a long document down.
constexpr long kParagraphReportInterval = 10;

// One citation found in a range's text, positions in bytes.
struct FoundCitation {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string identifier;                 // exhibit citations
  std::optional<long long> bates_number;  // Bates citations whose digits fit
  bool written = true;
  bool with_lead = true;  // carries the lead ("Ex. 3", "Exhibits 3")
};

// A record with the position of its citation in the range, for ordering.
using PlacedRecord = std::pair<std::size_t, CitationRecord>;

std::vector<FoundCitation> exhibit_citations_in(const std::string& text) {
  std::vector<FoundCitation> found;
  for (CitedExhibit& c : find_exhibit_citations(text)) {
    found.push_back({c.start, c.end, std::move(c.identifier), std::nullopt, c.written, c.with_lead});
  }
  return found;
}

std::vector<FoundCitation> bates_citations_in(const std::string& text, const Regex& pattern) {
  std::vector<FoundCitation> found;
  for (const RegexMatch& m : pattern.find_all(text)) {
    found.push_back({m.start, m.end, "", parse_ascii_digits(m.group(1)), true, true});
  }
  return found;
}

// Character positions of increasing byte offsets, counted in one pass.
class CharCounter {
 public:
  explicit CharCounter(std::string_view text) : text_(text) {}
  std::size_t at(std::size_t byte) {
    if (byte < byte_) byte_ = chars_ = 0;
    chars_ += utf8_length(text_.substr(byte_, byte - byte_));
    byte_ = byte;
    return chars_;
  }

 private:
  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t chars_ = 0;
};

// The anchor checks: surrounding white space and letter case do not count.
bool same_citation(std::string_view a, std::string_view b) {
  return equals_ignore_case(trim(a), trim(b));
}

// Finds `needle` in characters [first, last) of `text`, ignoring letter case;
// the character position of the first occurrence.
std::optional<std::size_t> find_ignoring_case(std::string_view text, std::string_view needle,
                                              std::size_t first, std::size_t last) {
  std::size_t length = utf8_length(needle);
  for (std::size_t at = first; at + length <= last; ++at) {
    if (equals_ignore_case(utf8_substr(text, at, at + length), needle)) return at;
  }
  return std::nullopt;
}

std::string file_name_of_native(const std::string& path) {
  static const PathFlavour flavour = native_path_style().flavour;
  return file_name_of(path, flavour);
}

void remove_quietly(std::unique_ptr<word::Hyperlink>& link) {
  if (!link) return;
  try {
    link->remove();
  } catch (const std::exception&) {
  }
  link.reset();
}

}  // namespace

bool WordAutoLinkerCOM::set_word_hyperlink_base_for_relative_links() {
  try {
    if (!doc_) throw std::runtime_error("no document is open");
    std::string base;
    if (original_doc_path_) {
      base = folder_of(*original_doc_path_, native_path_style().flavour);
    } else if (doc_folder_) {
      base = *doc_folder_;
    }
    doc_->set_builtin_property("Hyperlink base", base);
    trace("  ✓ Hyperlink base set to: " + base);
    return true;
  } catch (const std::exception& e) {
    trace(std::string("Error setting Hyperlink Base: ") + e.what());
    return false;
  }
}

// Lists the exhibit folder once before the scan: a folder that cannot be
// read stops the scan, which would otherwise find no file for any citation.
Status WordAutoLinkerCOM::census_exhibit_folder() const {
  const std::string& folder = *target_folder();
  try {
    std::vector<std::string> listing = list_folder(folder);
    std::size_t relevant = 0;
    for (const std::string& name : listing) {
      bool wanted = in_bates_mode() ? name.rfind(bates_prefix(), 0) == 0 && name.size() >= 4 &&
                                          name.compare(name.size() - 4, 4, ".pdf") == 0
                                    : name.rfind("Ex.", 0) == 0;
      if (wanted) ++relevant;
    }
    trace("  Folder: " + folder + " (" + std::to_string(listing.size()) + " entries, " +
          std::to_string(relevant) + (in_bates_mode() ? " Bates PDFs)" : " exhibit files)"));
    return Status();
  } catch (const std::exception& e) {
    trace(std::string("Error reading folder: ") + e.what());
    return Status::io_error(std::string("Could not read the exhibit folder: ") + e.what());
  }
}

int WordAutoLinkerCOM::process_document(const ProgressCallback& progress_callback) {
  outcome_ = RunOutcome{};
  outcome_.mode = link_mode();
  if (!doc_ || !target_folder()) {
    outcome_.fail(Status::invalid_argument("Please select a Word document and files folder first"));
    return 0;
  }

  if (page_automation_enabled() && !page_pattern_regex()) {
    trace("✗ Page citations are on, but no page-citation style was learned; nothing is linked");
    outcome_.fail(Status::invalid_argument("Could not learn the page-citation style from the example"));
    return 0;
  }

  trace("");
  trace("=== PROCESSING DOCUMENT ===");
  set_word_hyperlink_base_for_relative_links();

  long paragraph_count = 0;
  try {
    paragraph_count = doc_->paragraphs().count();
  } catch (const std::exception& e) {
    trace(std::string("Error accessing document: ") + e.what());
    outcome_.fail(Status::failed(std::string("Could not read the document: ") + e.what()));
    return 0;
  }
  if (Status folder = census_exhibit_folder(); !folder.ok()) {
    outcome_.fail(folder);
    return 0;
  }

  long footnote_count = 0;
  long endnote_count = 0;
  try {
    footnote_count = doc_->footnotes().count();
    endnote_count = doc_->endnotes().count();
  } catch (const std::exception&) {
    footnote_count = 0;
    endnote_count = 0;
  }

  ScanProgress progress{progress_callback, paragraph_count + footnote_count + endnote_count, 0};
  int links = 0;
  scan_paragraphs(paragraph_count, progress, links);
  scan_notes("footnotes", "footnote", "Footnote", footnote_count, &word::Document::footnotes, progress, links);
  scan_notes("endnotes", "endnote", "Endnote", endnote_count, &word::Document::endnotes, progress, links);

  progress.report(100, 100, "Processing complete! " + std::to_string(links) + " links created");
  if (links > 0) {
    progress.report(100, 100, "Saving document with hyperlinks...");
    try {
      doc_->save();
      trace("  ✓ Working copy saved");
    } catch (const std::exception& e) {
      trace(std::string("Could not save working copy: ") + e.what());
    }
  }
  trace("  📊 " + std::to_string(links) + " links added");
  return links;
}

void WordAutoLinkerCOM::scan_paragraphs(long count, ScanProgress& progress, int& links) {
  progress.report("Processing " + std::to_string(count) + " paragraphs...");
  for (long i = 1; i <= count; ++i) {
    try {
      std::unique_ptr<word::Range> range = doc_->paragraphs().item_range(i);
      links += process_range_for_hyperlinks(range.get(), "Paragraph " + std::to_string(i));
      ++progress.done;
      if (i % kParagraphReportInterval == 0 || i == count) {
        progress.report("Processed " + std::to_string(i) + "/" + std::to_string(count) + " paragraphs, " +
                        std::to_string(links) + " links found");
      }
    } catch (const std::exception& e) {
      trace("Error processing paragraph " + std::to_string(i) + ": " + e.what());
      ++progress.done;
    }
  }
}

void WordAutoLinkerCOM::scan_notes(const char* plural, const char* singular, const char* label, long counted,
                                   word::StoryItems& (word::Document::*collection)(), ScanProgress& progress,
                                   int& links) {
  progress.report("Processing " + std::to_string(counted) + " " + plural + "...");
  try {
    word::StoryItems& notes = ((*doc_).*collection)();
    long n = notes.count();
    for (long i = 1; i <= n; ++i) {
      try {
        std::unique_ptr<word::Range> range = notes.item_range(i);
        links += process_range_for_hyperlinks(range.get(), std::string(label) + " " + std::to_string(i));
        ++progress.done;
        progress.report("Processed " + std::string(singular) + " " + std::to_string(i) + "/" + std::to_string(n) +
                        ", " + std::to_string(links) + " links total");
      } catch (const std::exception& e) {
        trace("Error processing " + std::string(singular) + " " + std::to_string(i) + ": " + e.what());
        ++progress.done;
      }
    }
  } catch (const std::exception& e) {
    trace("Error accessing " + std::string(plural) + ": " + e.what());
  }
}

// A cheap test before the patterns run. It lets through every text in which
// the patterns find a citation, in any letter case.
bool WordAutoLinkerCOM::range_may_cite(const std::string& text) const {
  if (in_bates_mode()) return !bates_prefix().empty() && !text.empty();
  return may_hold_exhibit_citation(text);
}

CitationRecord WordAutoLinkerCOM::record_for(const std::string& range_name, const Hit& hit) const {
  CitationRecord record;
  record.location = range_name;
  record.text = hit.reference;
  if (in_bates_mode()) {
    record.bates_number = bates_number_of(hit.reference);
  } else {
    record.identifier = hit.identifier;
  }
  return record;
}

int WordAutoLinkerCOM::process_range_for_hyperlinks(word::Range* range_obj, const std::string& range_name) {
  if (!range_obj) return 0;
  word::Range& range = *range_obj;

  std::string text;
  try {
    text = range.text();
  } catch (const std::exception& e) {
    trace("Error reading range text for " + range_name + ": " + e.what());
    return 0;
  }
  if (!range_may_cite(text)) return 0;

  std::vector<Hit> hits;
  std::vector<PlacedRecord> records = collect_citations(text, range_name, hits);
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.start_pos > b.start_pos; });

  int count = 0;
  bool text_is_current = true;  // nothing has touched the range since it was read
  for (Hit& hit : hits) {
    const std::size_t read_at = hit.start_pos;
    CitationRecord record;
    try {
      record = insert_hyperlink(range, range_name, text, text_is_current, hit);
    } catch (const std::exception& e) {
      trace("✗ Error adding hyperlink for '" + hit.reference + "': " + e.what());
      record = record_for(range_name, hit);
      record.outcome = CitationOutcome::skipped;
      record.reason = std::string("Word refused the link: ") + e.what();
    }
    if (record.is_linked()) ++count;
    records.emplace_back(read_at, std::move(record));
    text_is_current = false;
  }

  std::stable_sort(records.begin(), records.end(),
                   [](const PlacedRecord& a, const PlacedRecord& b) { return a.first < b.first; });
  for (PlacedRecord& placed : records) outcome_.citations.push_back(std::move(placed.second));
  return count;
}

// Finds the citations of a range. Those that name a file and are written in
// the text go to `hits`; every other one comes back as a record.
std::vector<std::pair<std::size_t, CitationRecord>> WordAutoLinkerCOM::collect_citations(
    const std::string& text, const std::string& range_name, std::vector<Hit>& hits) {
  std::vector<FoundCitation> found;
  if (in_bates_mode()) {
    std::vector<Regex> bates_patterns = get_bates_patterns();
    if (!bates_patterns.empty()) found = bates_citations_in(text, bates_patterns.front());
  } else {
    found = exhibit_citations_in(text);
  }

  std::vector<PlacedRecord> records;
  CharCounter chars(text);
  for (FoundCitation& citation : found) {
    CitationRecord record;
    record.location = range_name;
    record.text = text.substr(citation.start, citation.end - citation.start);
    const std::size_t start = chars.at(citation.start);
    std::optional<MatchItem> target = resolve_citation(citation.identifier, citation.bates_number, record,
                                                       citation.written);
    if (!target || !citation.written) {
      records.emplace_back(start, std::move(record));
      continue;
    }
    const std::size_t end = chars.at(citation.end);
    hits.push_back({record.text, start, end, *target, citation.identifier, !citation.with_lead});
    trace("  📎 " + range_name + ": '" + record.text + "'");
  }
  return records;
}

// What one citation names: the file (or Bates page) to link, or none with
// the record saying why. An identifier that a range only implies is looked
// up but never linked: it has no text of its own.
std::optional<MatchItem> WordAutoLinkerCOM::resolve_citation(const std::string& identifier,
                                                             std::optional<long long> bates_number,
                                                             CitationRecord& record, bool written) {
  if (in_bates_mode()) {
    std::optional<BatesMatch> bates = resolve_bates_number(bates_number, record);
    if (!bates) return std::nullopt;
    return MatchItem(*bates);
  }
  record.identifier = identifier;
  Result<MatchResult> files = find_files_for_identifier(identifier);
  if (!files.ok()) {
    outcome_.fail(files.status());
    record.outcome = CitationOutcome::skipped;
    record.reason = files.status().message();
    return std::nullopt;
  }
  if (files->empty()) {
    record.outcome = CitationOutcome::no_file;
    return std::nullopt;
  }
  if (!written) {
    record.outcome = CitationOutcome::skipped;
    record.file = std::get<std::string>(files->front());
    record.reason = "cited by the range '" + record.text + "', which holds no text of its own to link";
  }
  return files->front();
}

// The text may have moved since it was read: the citation is looked for a
// few characters around its old place, and the hit follows it there.
Status WordAutoLinkerCOM::relocate_hit(word::Range& range, const std::string& text, bool text_is_current,
                                       Hit& hit) {
  std::string current = text_is_current ? text : range.text();
  if (utf8_substr(current, hit.start_pos, hit.end_pos) == hit.reference) return Status();
  std::size_t length = utf8_length(current);
  std::size_t first = hit.start_pos >= kRelocationSlack ? hit.start_pos - kRelocationSlack : 0;
  std::size_t last = std::min(length, hit.end_pos + kRelocationSlack);
  auto found = find_ignoring_case(current, hit.reference, first, last);
  if (!found) {
    trace("  ⚠️ '" + hit.reference + "' is no longer where it was; skipped");
    return Status::not_found("the citation is no longer where it was");
  }
  hit.end_pos = *found + (hit.end_pos - hit.start_pos);
  hit.start_pos = *found;
  return Status();
}

// The range the link goes over: by offset from the range's start, else by
// Word's Find, and in either case holding the citation.
Result<std::unique_ptr<word::Range>> WordAutoLinkerCOM::find_anchor(word::Range& range, const Hit& hit) {
  try {
    long base = range.start();
    std::unique_ptr<word::Range> anchor = range.duplicate();
    anchor->set_start(base + static_cast<long>(hit.start_pos));
    anchor->set_end(base + static_cast<long>(hit.end_pos));
    if (same_citation(anchor->text(), hit.reference)) return anchor;
  } catch (const std::exception&) {
    // Word's positions do not line up with the text: Find instead.
  }
  if (hit.bare_identifier) {
    trace("  ⚠️ '" + hit.reference + "' is not at its place, and Find could take another; skipped");
    return Status::not_found("the citation is not at its place, and Word's Find could take another");
  }
  std::unique_ptr<word::Range> anchor = range.duplicate();
  if (!anchor->find_execute(hit.reference, false, false, false, true, 0)) {
    trace("  ⚠️ '" + hit.reference + "' not found by Find; skipped");
    return Status::not_found("Word's Find did not find the citation");
  }
  // Find matches the text as given; the anchor must still hold the citation.
  std::string found = anchor->text();
  if (!same_citation(found, hit.reference)) {
    trace("  ⚠️ Anchor text '" + found + "' differs from '" + hit.reference + "'; skipped");
    return Status::not_found("Word's Find found '" + found + "' instead");
  }
  return anchor;
}

WordAutoLinkerCOM::LinkPlan WordAutoLinkerCOM::plan_link(const Hit& hit, const std::string& text) const {
  LinkPlan plan;
  if (const auto* bates = std::get_if<BatesMatch>(&hit.file_info)) {
    plan.file = bates->path;
    plan.page = bates->page;
    plan.check.page_count = bates->page_count;
    plan.screen_tip = "Link to " + file_name_of_native(bates->path) + " page " + std::to_string(bates->page) +
                      " (Bates " + std::to_string(bates->bates_number) + ")";
  } else {
    plan.file = std::get<std::string>(hit.file_info);
    if (page_automation_enabled()) {
      // The page written with this citation: the page pattern must match at
      // the citation itself, not at a later citation of the same exhibit.
      std::string context = utf8_substr(text, hit.start_pos, hit.end_pos + kPageContextLength);
      if (std::optional<long long> cited = find_page_of_citation(context, 0, hit.identifier)) {
        plan.check = check_page(plan.file, *cited);
        plan.page = plan.check.page;
        plan.cited_page = cited;
      }
    }
    plan.screen_tip = "Link to " + file_name_of_native(plan.file);
    if (plan.page) plan.screen_tip += " page " + std::to_string(*plan.page);
  }
  plan.address = get_relative_path_from_original_doc(plan.file);
  return plan;
}

// A page link goes in with a sub-address if Word takes one; else with the
// fragment in the address, unless Word encodes its "#" (no viewer follows
// "%23page="); else without the page, which `plan` then loses.
Result<std::unique_ptr<word::Hyperlink>> WordAutoLinkerCOM::add_hyperlink(word::Range& range, word::Range& anchor,
                                                                          const Hit& hit, LinkPlan& plan) {
  word::Hyperlinks& hyperlinks = range.hyperlinks();
  if (plan.page) {
    const std::string page_text = std::to_string(*plan.page);
    try {
      return hyperlinks.add(anchor, plan.address, "page=" + page_text, hit.reference, plan.screen_tip);
    } catch (const std::exception& first) {
      trace(std::string("    Sub-address refused (") + first.what() + "); trying the page in the address");
    }
    std::unique_ptr<word::Hyperlink> link;
    try {
      link = hyperlinks.add(anchor, plan.target(), std::nullopt, hit.reference, plan.screen_tip);
      if (link->address().find("%23page=") == std::string::npos) return link;
      remove_quietly(link);
      plan.screen_tip = "Link to " + file_name_of(plan.address, PathFlavour::posix) + " page " + page_text;
      plan.page.reset();
      plan.check.reason = "Word does not keep the page of a link";
      link = hyperlinks.add(anchor, plan.address, std::nullopt, hit.reference, plan.screen_tip);
      return link;
    } catch (const std::exception& second) {
      trace(std::string("    Address with page refused (") + second.what() + "); linking without the page");
      // A link this route left behind would sit under the next one.
      remove_quietly(link);
      plan.page.reset();
      plan.check.reason = "Word refused the page of the link";
    }
  }
  try {
    return hyperlinks.add(anchor, plan.address, std::nullopt, hit.reference, plan.screen_tip);
  } catch (const std::exception& e) {
    trace(std::string("Error creating hyperlink: ") + e.what());
    return Status::failed(std::string("Word refused the hyperlink: ") + e.what());
  }
}

// The link's colour and underline; the link counts even when Word refuses them.
void WordAutoLinkerCOM::format_hyperlink(word::Hyperlink& link) const {
  try {
    std::unique_ptr<word::Range> link_range = link.range();
    word::Font& font = link_range->font();
    font.set_color(use_black_hyperlinks_ ? kBlack : kBlue);
    font.set_underline(!use_black_hyperlinks_);
  } catch (const std::exception& e) {
    trace(std::string("    ⚠️ Could not format the hyperlink: ") + e.what());
  }
}

// Links one hit: checks its position, finds the anchor, works out the target
// and inserts the hyperlink. The record says what became of it.
CitationRecord WordAutoLinkerCOM::insert_hyperlink(word::Range& range, const std::string& range_name,
                                                   const std::string& text, bool text_is_current, Hit& hit) {
  CitationRecord record = record_for(range_name, hit);
  record.outcome = CitationOutcome::skipped;
  auto skipped = [&record](const Status& why) {
    record.reason = why.message();
    return record;
  };

  if (Status placed = relocate_hit(range, text, text_is_current, hit); !placed.ok()) return skipped(placed);
  Result<std::unique_ptr<word::Range>> anchor = find_anchor(range, hit);
  if (!anchor.ok()) return skipped(anchor.status());

  LinkPlan plan = plan_link(hit, text);
  record.file = plan.file;
  Result<std::unique_ptr<word::Hyperlink>> link = add_hyperlink(range, **anchor, hit, plan);
  if (!link.ok()) return skipped(link.status());
  format_hyperlink(**link);

  trace("  ✓ " + range_name + ": '" + hit.reference + "' -> " + plan.target());
  record.outcome = plan.check.outcome;
  record.target = plan.target();
  record.page = plan.cited_page ? plan.cited_page : plan.page;
  record.page_count = plan.check.page_count;
  record.reason = plan.check.reason;
  if (const auto* bates = std::get_if<BatesMatch>(&hit.file_info)) record.bates_number = bates->bates_number;
  return record;
}

}  // namespace parvello

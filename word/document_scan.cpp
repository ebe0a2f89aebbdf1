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
// call is guarded, and the scan ends with the number of links it added.
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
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
  std::size_t record = 0;  // its record among the range's citations
};

namespace {

constexpr long kBlue = 16711680;
constexpr long kBlack = 0;
constexpr std::size_t kPageContextLength = 150;

struct Progress {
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

}  // namespace

bool WordAutoLinkerCOM::set_word_hyperlink_base_for_relative_links() {
  try {
    if (!doc) throw std::runtime_error("no document is open");
    std::string base;
    if (original_doc_path) {
      base = folder_of(*original_doc_path, native_path_style().flavour);
    } else if (doc_folder) {
      base = *doc_folder;
    }
    doc->set_builtin_property("Hyperlink base", base);
    trace("  ✓ Hyperlink base set to: " + base);
    return true;
  } catch (const std::exception& e) {
    trace(std::string("Error setting Hyperlink Base: ") + e.what());
    return false;
  }
}

int WordAutoLinkerCOM::process_document(const ProgressCallback& progress_callback) {
  if (!doc || !target_folder) return 0;
  if (page_automation_enabled && !page_pattern_regex) {
    trace("✗ Page citations are on, but no page-citation style was learned; nothing is linked");
    return 0;
  }

  trace("");
  trace("=== PROCESSING DOCUMENT ===");
  set_word_hyperlink_base_for_relative_links();

  long paragraph_count = 0;
  try {
    paragraph_count = doc->paragraphs().count();
  } catch (const std::exception& e) {
    trace(std::string("Error accessing document: ") + e.what());
    return 0;
  }

  try {
    std::vector<std::string> listing = list_folder(*target_folder);
    std::size_t relevant = 0;
    for (const std::string& name : listing) {
      bool wanted = bates_mode ? name.rfind(bates_prefix, 0) == 0 && name.size() >= 4 &&
                                     name.compare(name.size() - 4, 4, ".pdf") == 0
                               : name.rfind("Ex.", 0) == 0;
      if (wanted) ++relevant;
    }
    trace("  Folder: " + *target_folder + " (" + std::to_string(listing.size()) + " entries, " +
          std::to_string(relevant) + (bates_mode ? " Bates PDFs)" : " exhibit files)"));
  } catch (const std::exception& e) {
    trace(std::string("Error reading folder: ") + e.what());
    return 0;
  }

  long footnote_count = 0;
  long endnote_count = 0;
  try {
    footnote_count = doc->footnotes().count();
    endnote_count = doc->endnotes().count();
  } catch (const std::exception&) {
    footnote_count = 0;
    endnote_count = 0;
  }

  Progress progress{progress_callback, paragraph_count + footnote_count + endnote_count, 0};
  int links = 0;

  progress.report("Processing " + std::to_string(paragraph_count) + " paragraphs...");
  for (long i = 1; i <= paragraph_count; ++i) {
    try {
      std::unique_ptr<word::Range> range = doc->paragraphs().item_range(i);
      links += process_range_for_hyperlinks(range.get(), "Paragraph " + std::to_string(i));
      ++progress.done;
      if (i % 10 == 0 || i == paragraph_count) {
        progress.report("Processed " + std::to_string(i) + "/" + std::to_string(paragraph_count) +
                        " paragraphs, " + std::to_string(links) + " links found");
      }
    } catch (const std::exception& e) {
      trace("Error processing paragraph " + std::to_string(i) + ": " + e.what());
      ++progress.done;
    }
  }

  // Footnotes and endnotes: the same walk over each collection.
  auto walk_notes = [&](const char* plural, const char* singular, const char* label, long counted,
                        word::StoryItems& (word::Document::*collection)()) {
    progress.report("Processing " + std::to_string(counted) + " " + plural + "...");
    try {
      word::StoryItems& notes = ((*doc).*collection)();
      long n = notes.count();
      for (long i = 1; i <= n; ++i) {
        try {
          std::unique_ptr<word::Range> range = notes.item_range(i);
          links += process_range_for_hyperlinks(range.get(), std::string(label) + " " + std::to_string(i));
          ++progress.done;
          progress.report("Processed " + std::string(singular) + " " + std::to_string(i) + "/" +
                          std::to_string(n) + ", " + std::to_string(links) + " links total");
        } catch (const std::exception& e) {
          trace("Error processing " + std::string(singular) + " " + std::to_string(i) + ": " + e.what());
          ++progress.done;
        }
      }
    } catch (const std::exception& e) {
      trace("Error accessing " + std::string(plural) + ": " + e.what());
    }
  };
  walk_notes("footnotes", "footnote", "Footnote", footnote_count, &word::Document::footnotes);
  walk_notes("endnotes", "endnote", "Endnote", endnote_count, &word::Document::endnotes);

  progress.report(100, 100, "Processing complete! " + std::to_string(links) + " links created");

  if (links > 0) {
    progress.report(100, 100, "Saving document with hyperlinks...");
    try {
      doc->save();
      trace("  ✓ Working copy saved");
    } catch (const std::exception& e) {
      trace(std::string("Could not save working copy: ") + e.what());
    }
  }
  trace("  📊 " + std::to_string(links) + " links added");
  return links;
}

namespace {

// One citation found in a range's text, positions in bytes.
struct FoundCitation {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string identifier;                 // exhibit citations
  std::optional<long long> bates_number;  // Bates citations whose digits fit
  bool written = true;
  bool with_lead = true;  // carries the lead ("Ex. 3", "Exhibits 3")
};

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

}  // namespace

int WordAutoLinkerCOM::process_range_for_hyperlinks(word::Range* range_obj,
                                                     const std::string& range_name) {
  if (!range_obj) return 0;
  word::Range& range = *range_obj;

  std::string text;
  try {
    text = range.text();
  } catch (const std::exception& e) {
    trace("Error reading range text for " + range_name + ": " + e.what());
    return 0;
  }

  // The pre-filters let through every text in which the patterns find a
  // citation, in any letter case.
  std::vector<FoundCitation> found;
  if (bates_mode) {
    std::vector<Regex> bates_patterns = get_bates_patterns();
    if (bates_patterns.empty()) return 0;
    found = bates_citations_in(text, bates_patterns.front());
  } else {
    if (!may_hold_exhibit_citation(text)) return 0;
    found = exhibit_citations_in(text);
  }
  if (found.empty()) return 0;

  // Every citation gets a record; those that name a file become hits.
  std::vector<CitationRecord> records;
  std::vector<Hit> hits;
  CharCounter chars(text);
  for (FoundCitation& citation : found) {
    CitationRecord record;
    record.location = range_name;
    record.text = text.substr(citation.start, citation.end - citation.start);
    std::optional<MatchItem> target = resolve_citation(citation.identifier, citation.bates_number, record,
                                                       citation.written);
    records.push_back(record);
    if (!target) {
      if (citation.written && on_citation_without_file) on_citation_without_file(range_name, record.text);
      continue;
    }
    if (!citation.written) continue;
    std::size_t start = chars.at(citation.start);
    std::size_t end = chars.at(citation.end);
    hits.push_back({record.text, start, end, *target, citation.identifier, !citation.with_lead,
                    records.size() - 1});
    trace("  📎 " + range_name + ": '" + record.text + "'");
  }

  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return a.start_pos > b.start_pos; });
  int count = 0;
  bool text_is_current = true;  // nothing has touched the range since it was read
  for (Hit& hit : hits) {
    CitationRecord& record = records[hit.record];
    try {
      if (insert_hyperlink(range, range_name, text, text_is_current, hit, record)) ++count;
    } catch (const std::exception& e) {
      trace("✗ Error adding hyperlink for '" + hit.reference + "': " + e.what());
      record.outcome = CitationOutcome::skipped;
      record.reason = std::string("Word refused the link: ") + e.what();
    }
    text_is_current = false;
  }
  if (on_citation) {
    for (const CitationRecord& record : records) on_citation(record);
  }
  return count;
}

// What one citation names: the file (or Bates page) to link, or none with
// the record saying why. An identifier that a range only implies is looked
// up but never linked: it has no text of its own.
std::optional<MatchItem> WordAutoLinkerCOM::resolve_citation(const std::string& identifier,
                                                             std::optional<long long> bates_number,
                                                             CitationRecord& record, bool written) const {
  if (bates_mode) {
    record.outcome = CitationOutcome::not_in_production;
    if (!bates_number) {
      record.reason = "the Bates number is too long";
      return std::nullopt;
    }
    record.bates_number = bates_number;
    BatesLookup lookup = locate_bates_number(*bates_number);
    if (!lookup.match) {
      record.reason = lookup.reason;
      trace("  ✗ No Bates PDF for " + record.text + ": " + lookup.reason);
      return std::nullopt;
    }
    return MatchItem(*lookup.match);
  }
  record.identifier = identifier;
  MatchResult files = find_files_for_identifier(identifier);
  if (files.empty()) {
    record.outcome = CitationOutcome::no_file;
    return std::nullopt;
  }
  if (!written) {
    record.outcome = CitationOutcome::skipped;
    record.file = std::get<std::string>(files.front());
    record.reason = "cited by the range '" + record.text + "', which holds no text of its own to link";
  }
  return files.front();
}

// Links one hit: checks its position, finds the anchor, works out the target
// and inserts the hyperlink. False when the hit is skipped; `citation` says
// what became of it.
bool WordAutoLinkerCOM::insert_hyperlink(word::Range& range, const std::string& range_name,
                                         const std::string& text, bool text_is_current, Hit& hit,
                                         CitationRecord& citation) {
  citation.outcome = CitationOutcome::skipped;
  citation.reason = "the citation could not be found again in Word's text";
  // a. The text may have moved since it was read: look for the citation
  //    a few characters around its old place.
  std::string current = text_is_current ? text : range.text();
  if (utf8_substr(current, hit.start_pos, hit.end_pos) != hit.reference) {
    std::size_t length = utf8_length(current);
    std::size_t first = hit.start_pos >= 5 ? hit.start_pos - 5 : 0;
    std::size_t last = std::min(length, hit.end_pos + 5);
    auto found = find_ignoring_case(current, hit.reference, first, last);
    if (!found) {
      trace("  ⚠️ '" + hit.reference + "' is no longer where it was; skipped");
      return false;
    }
    hit.end_pos = *found + (hit.end_pos - hit.start_pos);
    hit.start_pos = *found;
  }

  // b. The anchor: by offset from the range's start, else by Word's Find.
  std::unique_ptr<word::Range> anchor;
  bool by_offset = false;
  try {
    long base = range.start();
    anchor = range.duplicate();
    anchor->set_start(base + static_cast<long>(hit.start_pos));
    anchor->set_end(base + static_cast<long>(hit.end_pos));
    by_offset = same_citation(anchor->text(), hit.reference);
  } catch (const std::exception&) {
    by_offset = false;
  }
  if (!by_offset && hit.bare_identifier) {
    trace("  ⚠️ '" + hit.reference + "' is not at its place, and Find could take another; skipped");
    return false;
  }
  if (!by_offset) {
    anchor = range.duplicate();
    if (!anchor->find_execute(hit.reference, false, false, false, true, 0)) {
      trace("  ⚠️ '" + hit.reference + "' not found by Find; skipped");
      return false;
    }
    // c. Find matches the text as given; the anchor must still hold the
    //    citation (the offset route has just checked exactly that).
    std::string found = anchor->text();
    if (!same_citation(found, hit.reference)) {
      trace("  ⚠️ Anchor text '" + found + "' differs from '" + hit.reference + "'; skipped");
      return false;
    }
  }

  // d. Target and screen tip.
  LinkAdded added;
  added.location = range_name;
  added.text = hit.reference;
  std::string target;
  std::string screen_tip;
  citation.outcome = CitationOutcome::linked;
  citation.reason.reset();
  if (const auto* bates = std::get_if<BatesMatch>(&hit.file_info)) {
    std::string relative = get_relative_path_from_original_doc(bates->path);
    std::string name = file_name_of_native(bates->path);
    target = relative + "#page=" + std::to_string(bates->page);
    screen_tip = "Link to " + name + " page " + std::to_string(bates->page) + " (Bates " +
                 std::to_string(bates->bates_number) + ")";
    added.file = bates->path;
    added.page = bates->page;
    citation.page_count = bates->page_count;
  } else {
    const std::string& path = std::get<std::string>(hit.file_info);
    std::string relative = get_relative_path_from_original_doc(path);
    std::string name = file_name_of_native(path);
    std::optional<long long> page;
    if (page_automation_enabled) {
      // The page written with this citation: the page pattern must match
      // at the citation itself, not at a later citation of the same exhibit.
      std::string context = utf8_substr(text, hit.start_pos, hit.end_pos + kPageContextLength);
      page = find_page_of_citation(context, 0, hit.identifier);
    }
    if (page) {
      PageCheck check = check_page(path, *page);
      citation.outcome = check.outcome;
      citation.page = page;  // the page cited, also when it lies past the end
      citation.page_count = check.page_count;
      citation.reason = check.reason;
      page = check.page;
    }
    if (page) {
      target = relative + "#page=" + std::to_string(*page);
      screen_tip = "Link to " + name + " page " + std::to_string(*page);
      added.page = page;
    } else {
      target = relative;
      screen_tip = "Link to " + name;
    }
    added.file = path;
  }

  // e. Insertion. A page link goes in with a sub-address if Word takes one;
  //    else with the fragment in the address, unless Word encodes its "#";
  //    else without the page.
  word::Hyperlinks& hyperlinks = range.hyperlinks();
  std::unique_ptr<word::Hyperlink> link;
  std::size_t fragment = target.find("#page=");
  if (fragment != std::string::npos) {
    std::string address = target.substr(0, fragment);
    std::string page_text = target.substr(fragment + 6);
    try {
      link = hyperlinks.add(*anchor, address, "page=" + page_text, hit.reference, screen_tip);
    } catch (const std::exception& first) {
      trace(std::string("    Sub-address refused (") + first.what() + "); trying the page in the address");
      try {
        link = hyperlinks.add(*anchor, target, std::nullopt, hit.reference, screen_tip);
        if (link->address().find("%23page=") != std::string::npos) {
          link->remove();
          link.reset();
          std::string tip = "Link to " + file_name_of(address, PathFlavour::posix) + " page " + page_text;
          link = hyperlinks.add(*anchor, address, std::nullopt, hit.reference, tip);
          target = address;
          added.page.reset();
          citation.reason = "Word does not keep the page of a link";
        }
      } catch (const std::exception& second) {
        trace(std::string("    Address with page refused (") + second.what() + "); linking without the page");
        // A link this route left behind would sit under the next one.
        if (link) {
          try {
            link->remove();
          } catch (const std::exception&) {
          }
          link.reset();
        }
        try {
          link = hyperlinks.add(*anchor, address, std::nullopt, hit.reference, screen_tip);
          target = address;
          added.page.reset();
          citation.reason = "Word refused the page of the link";
        } catch (const std::exception& third) {
          trace(std::string("Error creating hyperlink: ") + third.what());
          citation.outcome = CitationOutcome::skipped;
          citation.reason = std::string("Word refused the link: ") + third.what();
          return false;
        }
      }
    }
  } else {
    try {
      link = hyperlinks.add(*anchor, target, std::nullopt, hit.reference, screen_tip);
    } catch (const std::exception& e) {
      trace(std::string("Error creating hyperlink: ") + e.what());
      citation.outcome = CitationOutcome::skipped;
      citation.reason = std::string("Word refused the link: ") + e.what();
      return false;
    }
  }

  // f. Formatting; the link counts even when Word refuses it.
  try {
    std::unique_ptr<word::Range> link_range = link->range();
    word::Font& font = link_range->font();
    font.set_color(use_black_hyperlinks ? kBlack : kBlue);
    font.set_underline(!use_black_hyperlinks);
  } catch (const std::exception& e) {
    trace(std::string("    ⚠️ Could not format the hyperlink: ") + e.what());
  }

  trace("  ✓ " + range_name + ": '" + hit.reference + "' -> " + target);
  added.target = target;
  citation.target = target;
  citation.file = added.file;
  if (added.page) citation.page = added.page;
  if (on_link_added) on_link_added(added);
  return true;
}

}  // namespace parvello

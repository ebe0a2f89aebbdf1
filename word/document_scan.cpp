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

// The character index of a byte offset into `text`.
std::size_t char_index(std::string_view text, std::size_t byte_offset) {
  return utf8_length(text.substr(0, byte_offset));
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
  inserted_link_targets.clear();
  if (!doc || !target_folder) return 0;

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

  std::vector<Regex> bates_patterns;
  if (bates_mode) {
    if (bates_prefix.empty() || text.find(bates_prefix) == std::string::npos) return 0;
    bates_patterns = get_bates_patterns();
  } else {
    if (text.empty() ||
        (text.find("Ex.") == std::string::npos && text.find("Exhibit") == std::string::npos)) {
      return 0;
    }
  }
  const std::vector<Regex>& patterns = bates_mode ? bates_patterns : exhibit_patterns;

  // Collect the citations that name a file. A match that begins inside an
  // accepted one is dropped; a match without a file blocks nothing.
  std::vector<Hit> hits;
  struct Span {
    std::size_t start, end;
    std::string text;
  };
  std::vector<Span> without_file;
  for (const Regex& pattern : patterns) {
    for (const RegexMatch& match : pattern.find_all(text)) {
      std::size_t start = char_index(text, match.start);
      std::size_t end = start + utf8_length(match.text());
      bool inside = std::any_of(hits.begin(), hits.end(), [&](const Hit& h) {
        return h.start_pos <= start && start < h.end_pos;
      });
      if (inside) continue;
      MatchResult files = find_matching_files(match.text());
      if (files.empty()) {
        without_file.push_back({start, end, match.text()});
        continue;
      }
      hits.push_back({match.text(), start, end, files.front()});
      trace("  📎 " + range_name + ": '" + match.text() + "'");
    }
  }

  if (on_citation_without_file) {
    // Report each missing citation once: not where a linked citation stands,
    // and not again where an earlier pattern already reported it.
    std::vector<Span> reported;
    auto overlaps = [](std::size_t s1, std::size_t e1, std::size_t s2, std::size_t e2) {
      return s1 < e2 && s2 < e1;
    };
    for (const Span& span : without_file) {
      bool covered = std::any_of(hits.begin(), hits.end(), [&](const Hit& h) {
        return overlaps(span.start, span.end, h.start_pos, h.end_pos);
      });
      covered = covered || std::any_of(reported.begin(), reported.end(), [&](const Span& r) {
                  return overlaps(span.start, span.end, r.start, r.end);
                });
      if (covered) continue;
      reported.push_back(span);
    }
    std::sort(reported.begin(), reported.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    for (const Span& span : reported) on_citation_without_file(range_name, span.text);
  }

  if (hits.empty()) return 0;
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return a.start_pos > b.start_pos; });

  int count = 0;
  bool text_is_current = true;  // nothing has touched the range since it was read
  for (Hit& hit : hits) {
    try {
      if (insert_hyperlink(range, range_name, text, text_is_current, hit)) ++count;
    } catch (const std::exception& e) {
      trace("✗ Error adding hyperlink for '" + hit.reference + "': " + e.what());
    }
    text_is_current = false;
  }
  return count;
}

// Links one hit: checks its position, finds the anchor, works out the target
// and inserts the hyperlink. False when the hit is skipped.
bool WordAutoLinkerCOM::insert_hyperlink(word::Range& range, const std::string& range_name,
                                         const std::string& text, bool text_is_current, Hit& hit) {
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
  LinkAdded record;
  record.location = range_name;
  record.text = hit.reference;
  std::string target;
  std::string screen_tip;
  if (const auto* bates = std::get_if<BatesMatch>(&hit.file_info)) {
    std::string relative = get_relative_path_from_original_doc(bates->path);
    std::string name = file_name_of_native(bates->path);
    target = relative + "#page=" + std::to_string(bates->page);
    screen_tip = "Link to " + name + " page " + std::to_string(bates->page) + " (Bates " +
                 std::to_string(bates->bates_number) + ")";
    record.file = bates->path;
    record.page = bates->page;
  } else {
    const std::string& path = std::get<std::string>(hit.file_info);
    std::string relative = get_relative_path_from_original_doc(path);
    std::string name = file_name_of_native(path);
    std::optional<long long> page;
    if (page_automation_enabled) {
      std::string context = utf8_substr(text, hit.start_pos, hit.end_pos + kPageContextLength);
      std::vector<PageCitation> pages = find_page_number_in_text(context);
      std::optional<std::string> identifier = extract_identifier(hit.reference);
      if (!pages.empty() && identifier) {
        for (const PageCitation& entry : pages) {
          if (equals_ignore_case(entry.identifier, *identifier)) {
            page = entry.page;
            break;
          }
        }
      }
    }
    if (page && *page != 0) {
      target = relative + "#page=" + std::to_string(*page);
      screen_tip = "Link to " + name + " page " + std::to_string(*page);
      record.page = page;
    } else {
      target = relative;
      screen_tip = "Link to " + name;
    }
    record.file = path;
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
          record.page.reset();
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
          record.page.reset();
        } catch (const std::exception& third) {
          trace(std::string("Error creating hyperlink: ") + third.what());
          return false;
        }
      }
    }
  } else {
    try {
      link = hyperlinks.add(*anchor, target, std::nullopt, hit.reference, screen_tip);
    } catch (const std::exception& e) {
      trace(std::string("Error creating hyperlink: ") + e.what());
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
  record.target = target;
  inserted_link_targets.push_back(target);
  if (on_link_added) on_link_added(record);
  return true;
}

}  // namespace parvello

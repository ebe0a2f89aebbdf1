/*
 * Measures the facts read from a PDF against a court's profile and puts each mismatch into words.
 * Four checks append to one shared list, in the order caps, content, bookmarks, PDF/A, and none
 * stops the others, so a filer sees all the problems at once and in a steady order. The checks
 * work on the facts alone; the file is opened only when the caller gives a path, and the profile
 * then decides how much is read.
 */
#include "filing/preflight.h"

#include <cctype>
#include <set>

namespace parvello::filing {

namespace {

using office::PdfFacts;

std::string bytes_text(long long bytes) { return std::to_string(bytes) + " bytes"; }

// "3", "3-5, 9": runs of pages (from 1) as ranges.
std::string page_ranges(const std::vector<int>& pages) {
  std::string text;
  for (std::size_t i = 0; i < pages.size();) {
    // For 3, 4, 5, 9 the first pass moves `end` from 0 to 2 and writes "3-5"; the next starts at 3
    // and writes ", 9". The pages must come in ascending order without repeats, since only a step
    // of exactly one extends a run.
    std::size_t end = i;
    while (end + 1 < pages.size() && pages[end + 1] == pages[end] + 1) ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(pages[i]);
    if (end > i) text += "-" + std::to_string(pages[end]);
    i = end + 1;
  }
  return text;
}

std::string pages_word(const std::vector<int>& pages) { return pages.size() == 1 ? "page " : "pages "; }

// "Ex. 5" from "Ex. 5-2" (its second page) or "Ex. 5" (its slip sheet).
std::string exhibit_of_label(const std::string& label) {
  const std::size_t dash = label.rfind('-');
  if (dash == std::string::npos || dash + 1 == label.size()) return label;
  // Only digits after the last dash count as a page number: "Ex. 5-2" gives "Ex. 5", while "Ex.
  // A-B" is returned whole.
  for (std::size_t i = dash + 1; i < label.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(label[i]))) return label;
  }
  return label.substr(0, dash);
}

// The exhibits the page labels name, in page order.
std::vector<std::string> labelled_exhibits(const PdfFacts& facts) {
  std::vector<std::string> exhibits;
  std::set<std::string> seen;
  for (const std::string& label : facts.page_labels) {
    if (label.rfind("Ex. ", 0) != 0) continue;
    const std::string exhibit = exhibit_of_label(label);
    // The set only filters repeats, as an exhibit has a label on each of its pages; the vector
    // keeps the page order, which the sorted set would lose.
    if (seen.insert(exhibit).second) exhibits.push_back(exhibit);
  }
  return exhibits;
}

// "Ex. 5 — Letter.pdf" and "Ex. 5" are bookmarks of Ex. 5; "Ex. 50" is not.
bool has_bookmark_for(const PdfFacts& facts, const std::string& exhibit) {
  for (const std::string& title : facts.bookmark_titles) {
    if (title.rfind(exhibit, 0) != 0) continue;
    // The cast is needed because a title may hold UTF-8 bytes, which can be negative as plain char
    // and so outside what isalnum accepts.
    if (title.size() == exhibit.size() || !std::isalnum(static_cast<unsigned char>(title[exhibit.size()]))) {
      return true;
    }
  }
  return false;
}

void check_caps(const PdfFacts& facts, const CourtProfile& profile, std::vector<std::string>& problems) {
  // A cap the profile leaves unset is not tested, and a file exactly at its cap passes.
  if (profile.size_cap_bytes && facts.size > *profile.size_cap_bytes) {
    problems.push_back("it is " + bytes_text(facts.size) + ", over the cap of " +
                       bytes_text(*profile.size_cap_bytes) + " a file");
  }
  if (profile.volume_page_cap && facts.page_count > *profile.volume_page_cap) {
    problems.push_back("it has " + std::to_string(facts.page_count) + " pages, over the cap of " +
                       std::to_string(*profile.volume_page_cap) + " pages a volume");
  }
}

void check_bookmarks(const PdfFacts& facts, const CourtProfile& profile, std::vector<std::string>& problems) {
  if (profile.bookmark_per_exhibit) {
    const std::vector<std::string> exhibits = labelled_exhibits(facts);
    if (exhibits.empty() && facts.bookmark_titles.empty()) problems.push_back("it has no bookmarks");
    for (const std::string& exhibit : exhibits) {
      if (!has_bookmark_for(facts, exhibit)) problems.push_back("no bookmark for " + exhibit);
    }
  }
  // Either setting calls for page labels; testing them together gives one line even when both are
  // set.
  if ((profile.bookmark_per_exhibit || profile.page_counter_matches_printed_numbers) && !facts.has_page_labels) {
    problems.push_back("it has no page labels");
  }
  if (profile.opens_with_bookmarks && !facts.opens_with_bookmarks) {
    problems.push_back("it does not open with the bookmarks panel (/PageMode /UseOutlines)");
  }
}

void check_content(const PdfFacts& facts, const CourtProfile& profile, std::vector<std::string>& problems) {
  if (facts.encrypted) problems.push_back("it is encrypted");
  // Pages count from 1 here, so a page of 0 stands for content that belongs to the document as a
  // whole.
  for (const office::ActiveContent& piece : facts.active_content) {
    const std::string where = piece.page > 0 ? "on page " + std::to_string(piece.page) : "in the document";
    problems.push_back("active content " + where + ": " + piece.what);
  }
  if (!profile.outside_links_allowed) {
    for (const office::PdfLink& link : facts.outside_links) {
      problems.push_back("page " + std::to_string(link.page) + ": a link outside the file (" + link.target + ")");
    }
  }
  if (profile.searchable_text && !facts.image_pages_without_text.empty()) {
    // All such pages share one line: 3, 4, 5 and 9 read "pages 3-5, 9 show an image but no text".
    const std::vector<int>& pages = facts.image_pages_without_text;
    problems.push_back(pages_word(pages) + page_ranges(pages) + (pages.size() == 1 ? " shows" : " show") +
                       " an image but no text (not searchable)");
  }
  for (const office::PdfFont& font : facts.fonts_not_embedded) {
    if (font.standard && !profile.pdfa) continue;
    problems.push_back("the font " + font.name + " (first used on page " + std::to_string(font.first_page) +
                       ") is not embedded");
  }
}

void check_pdfa(const PdfFacts& facts, const CourtProfile& profile, std::vector<std::string>& problems) {
  if (!profile.pdfa) return;
  const std::string wanted = *profile.pdfa == "any" ? "PDF/A" : "PDF/A-" + *profile.pdfa;
  // The missing mark is tested first, so the comparison below reads `facts.pdfa` only when it
  // holds a value. With "any", a mark of whatever level passes.
  if (!facts.pdfa) {
    problems.push_back("it is not marked as " + wanted + " (no pdfaid identification in its XMP metadata)");
  } else if (*profile.pdfa != "any" && *facts.pdfa != *profile.pdfa) {
    problems.push_back("it is marked as PDF/A-" + *facts.pdfa + ", not " + wanted);
  }
  // Tested apart from the mark, so a file that lacks both gets two lines.
  if (!facts.has_pdfa_output_intent) problems.push_back("it has no PDF/A output intent (/OutputIntents)");
}

}  // namespace

office::ImageText image_text_needed(const CourtProfile& profile) {
  // Keeps the reading in step with check_content, which looks at the pages without text under this
  // same setting. A caller that reads the facts itself should pass the same profile here and to
  // preflight_problems.
  return profile.searchable_text ? office::ImageText::read : office::ImageText::skip;
}

std::vector<std::string> preflight_problems(const PdfFacts& facts, const CourtProfile& profile) {
  std::vector<std::string> problems;
  check_caps(facts, profile, problems);
  check_content(facts, profile, problems);
  check_bookmarks(facts, profile, problems);
  check_pdfa(facts, profile, problems);
  return problems;
}

std::vector<std::string> preflight_pdf(const std::string& path, const CourtProfile& profile) {
  Result<PdfFacts> facts = office::read_pdf_facts(path, image_text_needed(profile));
  if (!facts.ok()) return {facts.status().message()};
  return preflight_problems(*facts, profile);
}

}  // namespace parvello::filing

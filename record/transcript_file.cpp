/*
 * Builds the facts of one transcript PDF by trying three sources of page numbers in turn and
 * stopping at the first that yields a page. Labels and page texts are both handled as one string
 * per PDF page, so a vector index serves as the zero-based page index, and transcript_page turns
 * it into the one-based page stored. Within a source, a set of numbers already entered makes the
 * first sheet with a number win. The text layer is read after the labels have given nothing.
 */
#include "record/transcript_file.h"

#include <set>
#include <vector>

#include "core/regex.h"
#include "core/text.h"
#include "office/pdf/pdf_page_labels.h"
#include "office/pdf/pdf_text.h"

namespace parvello::record {

namespace {

NumberedPage transcript_page(long long number, int index, PageSource source) {
  return {std::string(kTranscriptPages), std::nullopt, "", number, index + 1, source};
}

// Labels that are page numbers, each page's first, in page order.
std::vector<NumberedPage> pages_by_label(const std::vector<std::string>& labels) {
  // The whole label must be a number, so roman numerals and labels such as "A-3" are skipped
  // without spoiling the rest.
  static const Regex kNumberLabel(R"(^\s*(?:Page\s*)?(\d+)\s*$)", Regex::Case::insensitive);
  std::vector<NumberedPage> pages;
  std::set<long long> seen;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::optional<RegexMatch> match = kNumberLabel.search(labels[i]);
    if (!match) continue;
    std::optional<long long> number = parse_ascii_digits(match->group(1));
    // Labels "i", "1", "1", "Page 2" give page 1 on PDF page 2 and page 2 on PDF page 4; the
    // repeated "1" fails the insert.
    if (number && seen.insert(*number).second) {
      pages.push_back(transcript_page(*number, static_cast<int>(i), PageSource::page_label));
    }
  }
  return pages;
}

std::vector<std::vector<long long>> markers_per_sheet(const std::vector<std::string>& texts) {
  // The lookahead rejects a run of more than six digits outright instead of taking its first six.
  // Lower-case "page 5" does not match.
  static const Regex kMarker(R"((?<!\w)(?:Page|PAGE)\s+(\d{1,6})(?!\w))", Regex::Case::sensitive);
  std::vector<std::vector<long long>> markers(texts.size());
  for (std::size_t sheet = 0; sheet < texts.size(); ++sheet) {
    for (const RegexMatch& match : kMarker.find_all(texts[sheet])) {
      if (std::optional<long long> number = parse_ascii_digits(match.group(1))) markers[sheet].push_back(*number);
    }
  }
  return markers;
}

bool has_neighbour(const std::vector<std::vector<long long>>& markers, std::size_t sheet, long long number) {
  const std::size_t from = sheet > 0 ? sheet - 1 : 0;
  // There must be at least one sheet, or size() - 1 would wrap round; the caller takes `number`
  // from markers[sheet], which guarantees it.
  const std::size_t to = std::min(sheet + 1, markers.size() - 1);
  for (std::size_t s = from; s <= to; ++s) {
    for (long long other : markers[s]) {
      if (other == number - 1 || other == number + 1) return true;
    }
  }
  return false;
}

std::vector<NumberedPage> pages_by_marker(const std::vector<std::string>& texts) {
  const std::vector<std::vector<long long>> markers = markers_per_sheet(texts);
  std::size_t total = 0;
  for (const auto& sheet : markers) total += sheet.size();
  std::vector<NumberedPage> pages;
  std::set<long long> seen;
  for (std::size_t sheet = 0; sheet < markers.size(); ++sheet) {
    for (long long number : markers[sheet]) {
      // A one-page transcript has one marker, with no neighbour to vouch for it.
      const bool counts = total == 1 || has_neighbour(markers, sheet, number);
      // The order of the test matters: a number enters `seen` once it counts, so a stray "Page 5"
      // on an early sheet does not block the real page 5 later on.
      if (counts && seen.insert(number).second) {
        pages.push_back(transcript_page(number, static_cast<int>(sheet), PageSource::page_marker));
      }
    }
  }
  return pages;
}

}  // namespace

FileFacts read_transcript_file(const std::string& path, const std::string& name) {
  FileFacts facts;
  const std::optional<office::PdfBytes> pdf = read_for_facts(path, name, facts);
  if (!pdf) return facts;
  Result<std::vector<std::string>> labels = office::read_page_labels(*pdf);
  if (!readable(labels, facts)) return facts;
  facts.page_count = static_cast<int>(labels->size());
  facts.pages = pages_by_label(*labels);
  if (!facts.pages.empty()) return facts;

  Result<std::vector<std::string>> texts = office::read_page_texts(*pdf);
  // A failed text read is not an error here: the pages stay empty and the PDF's own numbering
  // below takes over.
  if (texts.ok()) facts.pages = pages_by_marker(*texts);
  if (!facts.pages.empty()) return facts;
  for (int index = 0; index < facts.page_count; ++index) {
    facts.pages.push_back(transcript_page(index + 1, index, PageSource::pdf_page));
  }
  facts.warnings.push_back(name + " has no page labels or \"Page\" markers, so its transcript pages are taken to be "
                                  "its PDF pages");
  return facts;
}

}  // namespace parvello::record

/*
 * Works out the record page numbers of one PDF, style by style. The labels and the file's name are
 * matched first for each record style; the text layer is then read once for all styles, if stamps
 * are needed; last, each style's pages are numbered and added to the shared facts. The pages end
 * up sorted by their place in the PDF.
 */
#include "record/record_file.h"

#include <algorithm>

#include "office/pdf/pdf_page_labels.h"
#include "office/pdf/pdf_text.h"
#include "record/stamp_choice.h"

namespace parvello::record {

namespace {

// One style's reading of the file before the pages get their numbers.
struct StyleReading {
  const RecordStyle* style = nullptr;
  std::optional<PageNumbers> named;                  // what the file's name gives
  std::vector<std::optional<PageNumbers>> labelled;  // per page, what its label gives

  bool labels_every_page() const {
    // all_of is true for an empty list, so without the first test a PDF with no pages would count
    // as fully labelled.
    return !labelled.empty() && std::all_of(labelled.begin(), labelled.end(), [](const auto& n) { return n.has_value(); });
  }
};

std::optional<PageNumbers> first_match(const std::vector<PageTemplate>& templates, const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (const PageTemplate& candidate : templates) {
    if (std::optional<PageNumbers> numbers = candidate.match_whole(text)) return numbers;
  }
  return std::nullopt;
}

// The numbers of the first stamp template that the page's text shows.
std::vector<PageNumbers> stamps_on(const RecordStyle& style, const std::string& text) {
  for (const PageTemplate& stamp : style.stamps) {
    // Matches of different templates are never mixed: once one template finds stamps, even
    // several, the later ones are not tried.
    std::vector<PageNumbers> found = stamp.find_all(text);
    if (!found.empty()) return found;
  }
  return {};
}

// What the page itself says has precedence: a stamp giving only page 12 in a file named for volume
// 3 becomes volume 3, page 12, while a stamp naming volume 2 keeps it.
PageNumbers with_name_parts(PageNumbers numbers, const std::optional<PageNumbers>& named) {
  if (!named) return numbers;
  if (!numbers.volume) numbers.volume = named->volume;
  if (numbers.record_case.empty()) numbers.record_case = named->record_case;
  return numbers;
}

// The number the name's count gives page `index` (0 for the first), when the
// name gives a first number.
std::optional<PageNumbers> counted(const std::optional<PageNumbers>& named, int index) {
  if (!named || !named->page) return std::nullopt;
  PageNumbers numbers = *named;
  numbers.page = *named->page + index;
  // ROA.1-500.pdf also gives last = 500. PageNumbers compares all its fields, so keeping it would
  // make the counted page 7 unequal to a stamp that reads 7.
  numbers.last.reset();
  return numbers;
}

NumberedPage numbered(const RecordStyle& style, const PageNumbers& numbers, int index, PageSource source) {
  return {style.name, numbers.volume, numbers.record_case, numbers.page.value_or(0), index + 1, source};
}

std::string describe(const RecordStyle& style, const PageNumbers& numbers) {
  return describe_page(style.name, numbers.volume, numbers.record_case, numbers.page.value_or(0));
}

// Pages whose stamp is not the number the name counts: one warning for the
// file, naming the first.
void warn_of_disagreement(const StyleReading& reading, const std::vector<NumberedPage>& pages, FileFacts& facts) {
  std::optional<std::string> first;
  int others = 0;
  for (const NumberedPage& page : pages) {
    if (page.style != reading.style->name || page.source != PageSource::stamp) continue;
    // pdf_page starts at 1 and the count at index 0, hence the - 1. A name without a first number
    // has no count to disagree with, and only page numbers are compared, not volume or case.
    const std::optional<PageNumbers> expected = counted(reading.named, page.pdf_page - 1);
    if (!expected || expected->page == page.number) continue;
    if (first) {
      ++others;
      continue;
    }
    const PageNumbers stamped{page.volume, page.record_case, page.number, std::nullopt};
    first = facts.name + ": page " + std::to_string(page.pdf_page) + " is stamped " +
            describe(*reading.style, stamped) + ", but the file name counts it " +
            describe(*reading.style, *expected) + "; the stamp is used";
  }
  if (!first) return;
  if (others > 0) *first += " (and on " + std::to_string(others) + (others == 1 ? " more page)" : " more pages)");
  facts.warnings.push_back(*first);
}

// Numbers from the name alone: consecutive from its first (or from 1).
void number_by_name(const StyleReading& reading, FileFacts& facts) {
  const RecordStyle& style = *reading.style;
  PageNumbers first = *reading.named;
  first.page = reading.named->page.value_or(1);
  for (int index = 0; index < facts.page_count; ++index) {
    PageNumbers numbers = first;
    numbers.page = *first.page + index;
    facts.pages.push_back(numbered(style, numbers, index, PageSource::file_name));
  }
  // ROA.1-500.pdf with 498 pages counts to 1 + 498 - 1 = 498, not 500, so a warning is added and
  // the pages keep their counted numbers. An empty PDF has no last page to compare.
  if (reading.named->last && facts.page_count > 0 && *reading.named->last != *first.page + facts.page_count - 1) {
    PageNumbers named_last = first, real_last = first;
    named_last.page = *reading.named->last;
    real_last.page = *first.page + facts.page_count - 1;
    facts.warnings.push_back(facts.name + ": the name ends at " + describe(style, named_last) + ", but the PDF has " +
                             std::to_string(facts.page_count) + (facts.page_count == 1 ? " page" : " pages") +
                             " and ends at " + describe(style, real_last));
  }
}

void number_pages(const StyleReading& reading, const std::vector<std::string>& texts, FileFacts& facts) {
  const RecordStyle& style = *reading.style;
  const auto pages = static_cast<std::size_t>(facts.page_count);
  std::vector<std::vector<PageNumbers>> found(pages);
  std::vector<std::optional<PageNumbers>> expected(pages);
  for (std::size_t i = 0; i < pages; ++i) {
    expected[i] = counted(reading.named, static_cast<int>(i));
    // A labelled page needs no stamp, so its list stays empty. texts is empty when the text layer
    // was not read or could not be, and the size test then leaves every page without stamps.
    if (reading.labelled[i] || i >= texts.size()) continue;
    for (const PageNumbers& stamp : stamps_on(style, texts[i])) found[i].push_back(with_name_parts(stamp, reading.named));
  }
  const std::vector<std::optional<PageNumbers>> stamps = choose_stamps(found, expected);
  // Kept apart from facts.pages, which may already hold pages of earlier styles, so that the empty
  // test below concerns this style alone.
  std::vector<NumberedPage> numbered_pages;
  for (std::size_t i = 0; i < pages; ++i) {
    const int index = static_cast<int>(i);
    if (reading.labelled[i]) {
      numbered_pages.push_back(numbered(style, with_name_parts(*reading.labelled[i], reading.named), index,
                                        PageSource::page_label));
    } else if (stamps[i]) {
      numbered_pages.push_back(numbered(style, *stamps[i], index, PageSource::stamp));
    }
  }
  // The name's count is used for the whole file or not at all: if one page of 300 has a label or
  // stamp, the other 299 are not numbered from the name.
  if (numbered_pages.empty()) {
    if (reading.named) number_by_name(reading, facts);
    return;
  }
  warn_of_disagreement(reading, numbered_pages, facts);
  facts.pages.insert(facts.pages.end(), numbered_pages.begin(), numbered_pages.end());
}

}  // namespace

std::string describe_part(const std::string& style, const std::optional<long long>& volume,
                          const std::string& record_case) {
  std::string out = style;
  if (volume) out += " volume " + std::to_string(*volume);
  if (!record_case.empty()) out += " case " + record_case;
  return out;
}

std::string describe_page(const std::string& style, const std::optional<long long>& volume,
                          const std::string& record_case, long long page) {
  const bool named = volume || !record_case.empty();
  return describe_part(style, volume, record_case) + (named ? ", page " : " page ") + std::to_string(page);
}

FileFacts read_record_file(const std::string& path, const std::string& name, const std::vector<RecordStyle>& styles) {
  FileFacts facts;
  const std::optional<office::PdfBytes> pdf = read_for_facts(path, name, facts);
  if (!pdf) return facts;
  Result<std::vector<std::string>> labels = office::read_page_labels(*pdf);
  if (!readable(labels, facts)) return facts;
  // The labels come one per page, so their number is the page count; number_pages relies on this
  // when it reads labelled by page index.
  facts.page_count = static_cast<int>(labels->size());

  std::vector<StyleReading> readings;
  bool labels_suffice = false;
  bool stamps_wanted = false;
  for (const RecordStyle& style : styles) {
    if (style.kind != StyleKind::record) continue;
    StyleReading reading{&style, first_match(style.file_names, name), {}};
    for (const std::string& label : *labels) reading.labelled.push_back(first_match(style.page_labels, label));
    // One fully labelled style is enough to skip the text layer for all of them; the other styles
    // then have only their labels and the name to go by.
    labels_suffice = labels_suffice || reading.labels_every_page();
    stamps_wanted = stamps_wanted || !style.stamps.empty();
    readings.push_back(std::move(reading));
  }

  std::vector<std::string> texts;
  if (stamps_wanted && !labels_suffice) {
    Result<std::vector<std::string>> read = office::read_page_texts(*pdf);
    if (read.ok()) {
      texts = std::move(*read);
    } else {
      facts.warnings.push_back(name + ": its text layer could not be read, so its stamps are not used (" +
                               read.status().message() + ")");
    }
  }
  for (const StyleReading& reading : readings) number_pages(reading, texts, facts);
  // Each style added its own run of pages. The stable sort brings them together by PDF page but
  // keeps the order of the styles within a page, which RecordIndex::page_labels uses to pick the
  // label.
  std::stable_sort(facts.pages.begin(), facts.pages.end(),
                   [](const NumberedPage& a, const NumberedPage& b) { return a.pdf_page < b.pdf_page; });
  return facts;
}

}  // namespace parvello::record

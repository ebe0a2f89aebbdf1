/*
 * Turns each match of a style's pattern into a citation by reading the pattern's named groups, as
 * text or, for numbers, as digits. A match without a usable page is dropped, while other missing
 * parts leave their fields empty. A shortened range end is completed from the first page.
 */
#include "record/record_citations.h"

#include "core/text.h"

namespace parvello::record {

namespace {

// The text of the first group of that name that took part in the match.
std::string named(const RecordStyle& style, const RegexMatch& match, std::string_view name) {
  // A pattern may use one group name in several alternatives; groups that are empty in this match
  // are passed over.
  for (std::size_t number : style.pattern.group_numbers(name)) {
    if (!match.group(number).empty()) return match.group(number);
  }
  return "";
}

std::optional<long long> number(const RecordStyle& style, const RegexMatch& match, std::string_view name) {
  const std::string digits = named(style, match, name);
  if (digits.empty()) return std::nullopt;
  return parse_ascii_digits(digits);
}

// "25" after 123 is 125: the end of a range may leave out the digits it
// shares with its start.
std::optional<long long> range_end(long long first, const std::string& end_digits) {
  const std::string start_digits = std::to_string(first);
  std::string full = end_digits;
  // Only a shorter end borrows leading digits: after 98, "102" stands as it is, while "5" after
  // 998 becomes 995, which is below the start and so gives no range end.
  if (end_digits.size() < start_digits.size()) {
    full = start_digits.substr(0, start_digits.size() - end_digits.size()) + end_digits;
  }
  std::optional<long long> last = parse_ascii_digits(full);
  if (!last || *last < first) return std::nullopt;
  return last;
}

}  // namespace

std::vector<RecordCitation> find_record_citations(const RecordStyle& style, std::string_view text) {
  std::vector<RecordCitation> citations;
  for (const RegexMatch& match : style.pattern.find_all(text)) {
    const std::optional<long long> page = number(style, match, "page");
    if (!page) continue;
    RecordCitation citation;
    citation.start = match.start;
    citation.end = match.end;
    citation.text = match.text();
    citation.style = style.name;
    citation.page = *page;
    citation.volume = number(style, match, "volume");
    citation.record_case = named(style, match, "case");
    citation.line = number(style, match, "line");
    citation.transcript = named(style, match, "name");
    if (const std::string end = named(style, match, "end"); !end.empty()) citation.last_page = range_end(*page, end);
    citations.push_back(std::move(citation));
  }
  return citations;
}

}  // namespace parvello::record

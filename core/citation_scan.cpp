#include "core/citation_scan.h"

#include <algorithm>

#include "core/regex.h"

namespace parvello {

namespace {

// "\b" on both sides keeps a citation from beginning or ending inside a word.
// A letter identifier after "Exhibit" needs a space before it: glued to the
// lead it would read the "s" of "Exhibits" as an identifier.
const std::vector<std::string> kSingularPatterns = {
    R"(\bEx\.\s*(\d+[A-Z]?)\b)", R"(\bEx\.\s*([A-Z])\b)", R"(\bExhibit\s*(\d+[A-Z]?)\b)",
    R"(\bExhibit\s+([A-Z])\b)",  R"(\bEx\.(\d+[A-Z]?)\b)", R"(\bEx\.([A-Z])\b)",
    R"(\bEx\s+(\d+[A-Z]?)\b)",   R"(\bEx\s+([A-Z])\b)",    R"(\bEx_(\d+[A-Z]?)\b)",
    R"(\bEx_([A-Z])\b)",
};

constexpr const char* kPluralLead = R"(\b(?:Exhibits\s*|Exs\.\s*|Exs\s+))";
constexpr const char* kIdentifier = R"((\d+[A-Z]?|[A-Z])\b)";
constexpr const char* kListSeparator = R"(\s*,\s*(?:and\s+)?|\s+and\s+|\s*&\s*)";
constexpr const char* kRangeConnector = "\\s*[-\u2013]\\s*|\\s+(?:to|through)\\s+";

// A range implies the identifiers between its ends; one implying more than
// this is taken as its two written ends only, since no brief cites that many
// exhibits in one breath and each implied one costs a look-up.
constexpr long long kMaxImpliedPerRange = 500;
// Longer digit runs are not read as numbers of a range.
constexpr std::size_t kMaxRangeDigits = 9;

struct Patterns {
  std::vector<Regex> singular;
  Regex plural_lead{kPluralLead};
  Regex identifier{kIdentifier};
  Regex separator{kListSeparator};
  Regex range{kRangeConnector};

  Patterns() {
    for (const std::string& text : kSingularPatterns) singular.emplace_back(text);
  }
};

const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

// One citation: its items and the span they cover. Of two citations that
// begin at one place, the lower rank is taken.
struct Citation {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t rank = 0;
  std::vector<CitedExhibit> items;
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Later identifiers of a list are of the first one's kind, letters in its
// letter case: "Exhibits 3 and a declaration" lists only exhibit 3.
bool same_kind(const std::string& first, const std::string& next) {
  bool first_letter = is_letter(first[0]);
  if (first_letter != is_letter(next[0])) return false;
  return !first_letter || is_upper(first[0]) == is_upper(next[0]);
}

// The identifiers strictly between the two ends of a range, or none when the
// ends do not make a range ("5A-1", "5-3", "A-3").
std::optional<std::vector<std::string>> between(const std::string& from, const std::string& to) {
  std::vector<std::string> inside;
  if (is_digits(from) && is_digits(to)) {
    if (from.size() > kMaxRangeDigits || to.size() > kMaxRangeDigits) return std::nullopt;
    long long a = std::stoll(from);
    long long b = std::stoll(to);
    if (a >= b) return std::nullopt;
    if (b - a - 1 > kMaxImpliedPerRange) return inside;
    for (long long n = a + 1; n < b; ++n) inside.push_back(std::to_string(n));
    return inside;
  }
  bool letters = from.size() == 1 && to.size() == 1 && is_letter(from[0]) && is_letter(to[0]);
  if (!letters || is_upper(from[0]) != is_upper(to[0]) || from[0] >= to[0]) return std::nullopt;
  for (char c = static_cast<char>(from[0] + 1); c < to[0]; ++c) inside.emplace_back(1, c);
  return inside;
}

// The identifiers after a plural lead: a list whose members may be ranges.
Citation read_list(std::string_view text, const RegexMatch& lead) {
  const Patterns& p = patterns();
  Citation citation{lead.start, lead.start, 0, {}};
  auto first = p.identifier.match_at(text, lead.end);
  if (!first) return citation;
  citation.items.push_back({first->group(1), lead.start, first->end, true, true});
  citation.end = first->end;
  const std::string kind = first->group(1);
  bool after_range = false;  // a range's end does not begin another range
  while (true) {
    const CitedExhibit& previous = citation.items.back();
    if (auto connector = after_range ? std::nullopt : p.range.match_at(text, citation.end)) {
      auto to = p.identifier.match_at(text, connector->end);
      if (!to || !same_kind(kind, to->group(1))) break;
      auto inside = between(previous.identifier, to->group(1));
      if (!inside) break;
      std::size_t range_start = previous.start == lead.start ? first->start : previous.start;
      for (std::string& implied : *inside) {
        citation.items.push_back({std::move(implied), range_start, to->end, false, false});
      }
      citation.items.push_back({to->group(1), to->start, to->end, true, false});
      citation.end = to->end;
      after_range = true;
      continue;
    }
    auto separator = p.separator.match_at(text, citation.end);
    if (!separator) break;
    auto next = p.identifier.match_at(text, separator->end);
    if (!next || !same_kind(kind, next->group(1))) break;
    citation.items.push_back({next->group(1), next->start, next->end, true, false});
    citation.end = next->end;
    after_range = false;
  }
  return citation;
}

}  // namespace

const std::vector<std::string>& exhibit_citation_pattern_texts() { return kSingularPatterns; }

bool may_hold_exhibit_citation(std::string_view text) {
  // Every lead begins with "Ex" in some letter case, and no other character
  // folds to "e" or "x".
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if ((text[i] == 'E' || text[i] == 'e') && (text[i + 1] == 'X' || text[i + 1] == 'x')) return true;
  }
  return false;
}

std::optional<std::string> extract_exhibit_identifier(std::string_view text) {
  for (const Regex& pattern : patterns().singular) {
    if (auto m = pattern.search(text)) return m->group(1);
  }
  return std::nullopt;
}

std::vector<CitedExhibit> find_exhibit_citations(std::string_view text) {
  std::vector<CitedExhibit> found;
  if (!may_hold_exhibit_citation(text)) return found;
  const Patterns& p = patterns();
  std::vector<Citation> candidates;
  for (const RegexMatch& lead : p.plural_lead.find_all(text)) {
    Citation list = read_list(text, lead);
    if (!list.items.empty()) candidates.push_back(std::move(list));
  }
  for (std::size_t i = 0; i < p.singular.size(); ++i) {
    for (RegexMatch& m : p.singular[i].find_all(text)) {
      candidates.push_back({m.start, m.end, i + 1, {{m.group(1), m.start, m.end, true, true}}});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Citation& a, const Citation& b) {
    return a.start != b.start ? a.start < b.start : a.rank < b.rank;
  });
  // Several patterns find the same citation ("Ex.5"); a citation that begins
  // inside one already taken is a part of it.
  std::size_t taken_to = 0;
  for (Citation& c : candidates) {
    if (c.start < taken_to) continue;
    taken_to = c.end;
    for (CitedExhibit& item : c.items) {
      item.listed = c.items.size() > 1;
      found.push_back(std::move(item));
    }
  }
  return found;
}

}  // namespace parvello

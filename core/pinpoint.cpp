#include "core/pinpoint.h"

#include <algorithm>

#include "core/regex.h"
#include "core/text.h"

namespace parvello {

namespace {

// Before a pinpoint: nothing, blanks, or a comma.
#define LEAD R"((?:\s*,)?\s*)"
// The words that announce a page.
#define PAGE_WORD R"((?:pp?\.|pgs?\.|pages?\b))"
// One page as written: its number (group 1), then a range's end, a
// transcript's lines ("7:3–15", "23:14–24:6") and a note ("n.3"), which
// do not change the page. A decimal or a number glued to a word is none.
#define DASH "[-\u2013\u2014]"
#define PAGE_ITEM                                                                     \
  R"((\d{1,6})(?:\s*)" DASH R"(\s*\d{1,6})?(?::\d{1,4}(?:\s*)" DASH R"(\s*\d{1,4}(?::\d{1,4})?)?)?)" \
  R"((?:\s+nn?\.\s*\d{1,4}(?:\s*)" DASH R"(\s*\d{1,4})?)?(?!\w)(?!\.\d))"

// How far after an announcing word a number still belongs to it.
constexpr std::size_t kAnnouncedNumberReach = 12;

struct Patterns {
  Regex page{LEAD R"((?:at\s+(?:)" PAGE_WORD R"(\s*)?|)" PAGE_WORD R"(\s*))" PAGE_ITEM};
  Regex list_item{R"(\s*(?:,\s*(?:and\s+)?|&\s*|and\s+))" PAGE_ITEM};
  Regex paragraph{LEAD "(?:at\\s+)?(?:\u00b6\u00b6?|\u00a7\u00a7?|paras?\\.|sec\\.|sections?\\b)\\s*\\d[\\w.]*"};
  Regex announce{LEAD R"((?:at|pp?\.|pgs?\.|pages?)(?=[\s\d.\-]))"};
};

const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

// The page of a match whose group 1 is the page's digits.
PinpointPage page_of(const RegexMatch& match) {
  const std::string& digits = match.group(1);
  const std::size_t start = match.group_start(1);
  return PinpointPage{parse_ascii_digits(digits).value_or(0), start, start + digits.size()};
}

// A page form at `from`, with the further pages of a list.
std::optional<Pinpoint> read_pages(std::string_view text, std::size_t from) {
  const Patterns& p = patterns();
  std::optional<RegexMatch> first = p.page.match_at(text, from);
  if (!first) return std::nullopt;
  Pinpoint pinpoint;
  pinpoint.kind = Pinpoint::Kind::pages;
  pinpoint.pages.push_back(page_of(*first));
  pinpoint.end = first->end;
  while (std::optional<RegexMatch> next = p.list_item.match_at(text, pinpoint.end)) {
    pinpoint.pages.push_back(page_of(*next));
    pinpoint.end = next->end;
  }
  // A page 0 points nowhere.
  if (pinpoint.pages.front().number == 0) return std::nullopt;
  return pinpoint;
}

bool holds_digit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Pinpoint read_pinpoint(std::string_view text, std::size_t from) {
  const Patterns& p = patterns();
  if (std::optional<Pinpoint> pages = read_pages(text, from)) return *pages;
  if (std::optional<RegexMatch> paragraph = p.paragraph.match_at(text, from)) {
    if (std::optional<Pinpoint> pages = read_pages(text, paragraph->end)) return *pages;
    Pinpoint pinpoint;
    pinpoint.kind = Pinpoint::Kind::paragraph;
    pinpoint.end = paragraph->end;
    return pinpoint;
  }
  if (std::optional<RegexMatch> announced = p.announce.match_at(text, from)) {
    const std::string_view after = text.substr(announced->end, kAnnouncedNumberReach);
    const std::string_view before_mark = after.substr(0, std::min(after.find("\u00b6"), after.find("\u00a7")));
    if (holds_digit(before_mark)) {
      Pinpoint pinpoint;
      pinpoint.kind = Pinpoint::Kind::not_understood;
      pinpoint.end = announced->end;
      return pinpoint;
    }
  }
  return Pinpoint{Pinpoint::Kind::none, {}, from};
}

}  // namespace parvello

/*
 * Compiles a template such as "ROA.{page}" into a regular expression, reads page numbers out of
 * text with it, and writes numbers back in the template's form. parse turns each placeholder into
 * one capture group and notes its slot in the same order; numbers_of needs that order to tell
 * which group is which. match_whole and find_all both go through numbers_of, while written walks
 * the template text again and relies on the checks parse made.
 */
#include "record/page_template.h"

#include <algorithm>

#include "core/text.h"

namespace parvello::record {

namespace {

constexpr std::string_view kPdfExtension = ".pdf";

// What each use of a template may name, and where it puts the number.
std::optional<PageTemplate::Slot> slot_of(std::string_view name, TemplateUse use) {
  using Slot = PageTemplate::Slot;
  // In a file name {first} fills Slot::page, so the code after this treats the first number of a
  // range as the page.
  const bool file = use == TemplateUse::file_name;
  if (name == "volume") return Slot::volume;
  if (name == "case") return Slot::record_case;
  if (!file && name == "page") return Slot::page;
  if (file && name == "first") return Slot::page;
  if (file && name == "last") return Slot::last;
  return std::nullopt;
}

std::string_view placeholders_of(TemplateUse use) {
  return use == TemplateUse::file_name ? "{first}, {last}, {volume} and {case}" : "{page}, {volume} and {case}";
}

bool is_word_byte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// One literal character of the template as a pattern.
std::string literal(char c, TemplateUse use) {
  // The text layer may show one space of a stamp as several, or as a line break. In a file name,
  // below, a space and an underscore stand for each other.
  if (use == TemplateUse::stamp && c == ' ') return R"(\s+)";
  if (use == TemplateUse::file_name && (c == ' ' || c == '_')) return "[ _]";
  return Regex::escape(std::string_view(&c, 1));
}

Status fault(std::string_view text, const std::string& why) {
  return Status::invalid_argument("the template \"" + std::string(text) + "\" " + why);
}

}  // namespace

Result<PageTemplate> PageTemplate::parse(std::string_view text, TemplateUse use) {
  std::string pattern;
  std::vector<Slot> slots;
  bool has_literal = false;
  bool last_was_slot = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') return fault(text, "has a \"}\" without its \"{\"");
    if (c != '{') {
      pattern += literal(c, use);
      has_literal = true;
      last_was_slot = false;
      continue;
    }
    const std::size_t close = text.find('}', i);
    if (close == std::string_view::npos) return fault(text, "has a \"{\" without its \"}\"");
    const std::string_view name = text.substr(i + 1, close - i - 1);
    const std::optional<Slot> slot = slot_of(name, use);
    if (!slot) {
      return fault(text, "has an unknown placeholder {" + std::string(name) + "} (it may name " +
                             std::string(placeholders_of(use)) + ")");
    }
    // Two (\d+) groups side by side would split the digits arbitrarily: 1234 would read as 123 and
    // 4.
    if (last_was_slot) return fault(text, "has two placeholders with nothing between them");
    for (Slot seen : slots) {
      if (seen == *slot) return fault(text, "names {" + std::string(name) + "} twice");
    }
    slots.push_back(*slot);
    // A case may hold hyphens, as in 23-1045. The inner group does not capture, so a slot still
    // makes exactly one group.
    pattern += *slot == Slot::record_case ? R"((\d+(?:-\d+)*))" : R"((\d+))";
    last_was_slot = true;
    i = close;
  }
  auto has = [&](Slot wanted) {
    for (Slot s : slots) {
      if (s == wanted) return true;
    }
    return false;
  };
  if (use == TemplateUse::file_name) {
    if (has(Slot::last) && !has(Slot::page)) return fault(text, "has {last} without {first}");
    const bool pdf = text.size() >= kPdfExtension.size() &&
                     equals_ignore_case_ascii(text.substr(text.size() - kPdfExtension.size()), kPdfExtension);
    if (!pdf) return fault(text, "does not end in \".pdf\"");
    return PageTemplate(std::string(text), Regex("^" + pattern + "$", Regex::Case::insensitive), std::move(slots));
  }
  if (!has(Slot::page)) return fault(text, "has no {page}");
  if (!has_literal) return fault(text, "has nothing but numbers, so it would read any number");
  if (use == TemplateUse::page_label) {
    return PageTemplate(std::string(text), Regex("^" + pattern + "$", Regex::Case::insensitive), std::move(slots));
  }
  // A stamp never begins or ends inside a word ("XROA.12", "ROA.12A").
  const bool word_start = text.front() == '{' || is_word_byte(text.front());
  const bool word_end = text.back() == '}' || is_word_byte(text.back());
  // "ROA.{page}" gets both guards. The second also stops \d+ from giving back digits: in "ROA.12A"
  // neither 12 nor 1 is accepted. A template that begins with "[" gets no guard in front, since a
  // bracket is already a break between words.
  pattern = (word_start ? R"((?<!\w))" : "") + pattern + (word_end ? R"((?!\w))" : "");
  return PageTemplate(std::string(text), Regex(pattern, Regex::Case::sensitive), std::move(slots));
}

std::optional<PageNumbers> PageTemplate::numbers_of(const RegexMatch& match) const {
  PageNumbers numbers;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::string& group = match.group(i + 1);
    if (slots_[i] == Slot::record_case) {
      // Kept as text, because a number would lose the hyphens and leading zeros.
      numbers.record_case = group;
      continue;
    }
    std::optional<long long> value = parse_ascii_digits(group);
    // One value that does not parse drops the whole match, not just its slot.
    if (!value) return std::nullopt;  // too long to be a page
    switch (slots_[i]) {
      case Slot::page: numbers.page = value; break;
      case Slot::last: numbers.last = value; break;
      case Slot::volume: numbers.volume = value; break;
      case Slot::record_case: break;
    }
  }
  return numbers;
}

// parse puts ^ and $ round file name and page label patterns, which makes this search cover the
// whole text; a stamp pattern has no such anchors.
std::optional<PageNumbers> PageTemplate::match_whole(std::string_view text) const {
  std::optional<RegexMatch> match = regex_.search(text);
  if (!match) return std::nullopt;
  return numbers_of(*match);
}

std::vector<PageNumbers> PageTemplate::find_all(std::string_view text) const {
  std::vector<PageNumbers> found;
  for (const RegexMatch& match : regex_.find_all(text)) {
    if (std::optional<PageNumbers> numbers = numbers_of(match)) found.push_back(std::move(*numbers));
  }
  return found;
}

std::optional<std::string> PageTemplate::written(const PageNumbers& numbers) const {
  auto has = [&](Slot wanted) { return std::find(slots_.begin(), slots_.end(), wanted) != slots_.end(); };
  // The numbers must fit the template exactly: a volume or case that only one side has gives
  // nothing, so no part is silently dropped or left blank. A template with {last} gives nothing
  // either.
  if (!numbers.page || has(Slot::last) || has(Slot::volume) != numbers.volume.has_value() ||
      has(Slot::record_case) != !numbers.record_case.empty()) {
    return std::nullopt;
  }
  std::string out;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != '{') {
      out += text_[i];
      continue;
    }
    // parse refused a "{" without its "}", so close is a real position here.
    const std::size_t close = text_.find('}', i);
    const std::string_view name = std::string_view(text_).substr(i + 1, close - i - 1);
    if (name == "case") {
      out += numbers.record_case;
    } else {
      // "{volume} ROA {page}" with volume 2 and page 15 gives "2 ROA 15". {first} also lands here
      // as the page, and no leading zeros are written.
      out += std::to_string(name == "volume" ? *numbers.volume : *numbers.page);
    }
    i = close;
  }
  return out;
}

}  // namespace parvello::record

#include "core/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/text.h"

namespace parvello {

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  uint32_t group_count = 0;  // the whole match and every capture
  ~Compiled() { pcre2_code_free(code); }
};

namespace {

// "\d" becomes "[0-9]" (or "0-9" inside a class): under Unicode properties
// PCRE2 would otherwise accept any script's digits.
std::string ascii_digits(std::string_view pattern) {
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      char next = pattern[i + 1];
      if (next == 'd') {
        out += in_class ? "0-9" : "[0-9]";
      } else {
        out += c;
        out += next;
      }
      ++i;
      continue;
    }
    if (c == '[' && !in_class) {
      in_class = true;
      out += c;
      // A ']' right after '[' or '[^' is a literal member of the class.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
      continue;
    }
    if (c == ']' && in_class) in_class = false;
    out += c;
  }
  return out;
}

std::size_t next_char_end(std::string_view s, std::size_t pos) {
  ++pos;
  while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

// One match block per thread, grown to the largest pattern it has served, so
// that a search allocates nothing beyond its result.
pcre2_match_data* match_data_for(uint32_t group_count) {
  struct Block {
    pcre2_match_data* data = nullptr;
    ~Block() { pcre2_match_data_free(data); }
  };
  thread_local Block block;
  if (block.data == nullptr || pcre2_get_ovector_count(block.data) < group_count) {
    pcre2_match_data_free(block.data);
    block.data = pcre2_match_data_create(group_count, nullptr);
    if (block.data == nullptr) throw std::bad_alloc();
  }
  return block.data;
}

}  // namespace

Result<std::shared_ptr<const Regex::Compiled>> Regex::compile_code(const std::string& pattern, Case letter_case) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;
  if (letter_case == Case::insensitive) options |= PCRE2_CASELESS;
  std::string translated = ascii_digits(pattern);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()),
                                   translated.size(), options, &error, &offset, nullptr);
  if (code == nullptr) {
    // The pattern as written, not its translation, gives the position of the
    // fault that the user can find.
    int written_error = 0;
    PCRE2_SIZE written_offset = 0;
    pcre2_code* as_written = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                           &written_error, &written_offset, nullptr);
    if (as_written == nullptr) {
      error = written_error;
      offset = written_offset;
    }
    pcre2_code_free(as_written);
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    const std::size_t at = utf8_length(std::string_view(pattern).substr(0, std::min<std::size_t>(offset, pattern.size())));
    return Status::invalid_argument(std::string(reinterpret_cast<char*>(message)) + " at character " +
                                    std::to_string(at + 1));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
  auto compiled = std::make_shared<Compiled>();
  compiled->code = code;
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled->group_count = captures + 1;
  return std::shared_ptr<const Compiled>(std::move(compiled));
}

Regex::Regex(std::string pattern, Case letter_case) : pattern_(std::move(pattern)) {
  Result<std::shared_ptr<const Compiled>> compiled = compile_code(pattern_, letter_case);
  if (!compiled.ok()) {
    throw std::invalid_argument("Invalid regular expression '" + pattern_ + "': " + compiled.status().message());
  }
  compiled_ = std::move(*compiled);
}

Result<Regex> Regex::compile(std::string pattern, Case letter_case) {
  Result<std::shared_ptr<const Compiled>> compiled = compile_code(pattern, letter_case);
  if (!compiled.ok()) return compiled.status();
  return Regex(std::move(pattern), std::move(*compiled));
}

namespace {

// Calls `visit(number, name)` for each entry of PCRE2's name table:
// entries of a fixed size, each the group's number (two bytes, most
// significant first) and its name, ended by a zero byte; in name order, a
// name used twice once per group. Allocates nothing: matches ask it too.
template <typename Visit>
void for_each_named_group(const pcre2_code* code, Visit visit) {
  uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  for (uint32_t i = 0; i < count; ++i) {
    PCRE2_SPTR entry = table + i * entry_size;
    visit(static_cast<std::size_t>((entry[0] << 8) | entry[1]), reinterpret_cast<const char*>(entry + 2));
  }
}

}  // namespace

std::vector<std::string> Regex::group_names() const {
  std::vector<std::string> names;
  for_each_named_group(compiled_->code, [&](std::size_t, const char* name) {
    if (names.empty() || names.back() != name) names.emplace_back(name);
  });
  return names;
}

std::vector<std::size_t> Regex::group_numbers(std::string_view name) const {
  std::vector<std::size_t> numbers;
  for_each_named_group(compiled_->code, [&](std::size_t number, const char* group) {
    if (name == group) numbers.push_back(number);
  });
  return numbers;
}

bool Regex::may_match_empty() const {
  // Not the shortest subject PCRE2 computes: "(?=a)" needs an "a" in the
  // subject, yet matches no character of it.
  uint32_t empty = 1;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_MATCHEMPTY, &empty);
  return empty != 0;
}

std::optional<RegexMatch> Regex::search(std::string_view subject, std::size_t start_byte) const {
  return run(subject, start_byte, 0);
}

std::optional<RegexMatch> Regex::match_at(std::string_view subject, std::size_t start_byte) const {
  // PCRE2 runs an anchored match in its interpreter rather than the JIT code;
  // the callers match at a handful of places, never across a whole text.
  return run(subject, start_byte, PCRE2_ANCHORED);
}

std::optional<RegexMatch> Regex::run(std::string_view subject, std::size_t start_byte,
                                     std::uint32_t options) const {
  if (start_byte > subject.size()) return std::nullopt;
  pcre2_match_data* data = match_data_for(compiled_->group_count);
  int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                       subject.size(), start_byte, options, data, nullptr);
  std::optional<RegexMatch> result;
  if (rc > 0) {
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    RegexMatch m;
    m.start = ovector[0];
    m.end = ovector[1];
    m.groups.reserve(compiled_->group_count);
    m.group_starts.reserve(compiled_->group_count);
    for (uint32_t i = 0; i < compiled_->group_count; ++i) {
      PCRE2_SIZE b = ovector[2 * i], e = ovector[2 * i + 1];
      if (b == PCRE2_UNSET || e < b) {
        m.groups.emplace_back();
        m.group_starts.push_back(std::string_view::npos);
      } else {
        m.groups.emplace_back(subject.substr(b, e - b));
        m.group_starts.push_back(b);
      }
    }
    result = std::move(m);
  }
  return result;
}

std::vector<RegexMatch> Regex::find_all(std::string_view subject) const {
  std::vector<RegexMatch> matches;
  std::size_t pos = 0;
  while (pos <= subject.size()) {
    auto m = search(subject, pos);
    if (!m) break;
    pos = m->end > m->start ? m->end : next_char_end(subject, m->end);
    matches.push_back(std::move(*m));
  }
  return matches;
}

std::string Regex::escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    bool plain = u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                 (c >= 'A' && c <= 'Z') || c == '_';
    if (!plain) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace parvello

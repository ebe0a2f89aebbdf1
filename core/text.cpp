/*
 * Trims, compares, measures, converts and cleans UTF-8 text held as plain bytes. Character
 * positions rest on one rule: a byte of the form 10xxxxxx continues a character and any other byte
 * begins one. The case-folding comparison, the validity check and the conversion to code points
 * share one decoder, which moves the caller's position forward and does no checking of its own;
 * is_valid_utf8 therefore tests the bytes before it decodes them. No function keeps state between
 * calls.
 */
#include "core/text.h"

#include <algorithm>
#include <array>
#include <climits>

namespace parvello {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the whitespace character that starts at `pos`, or 0.
std::size_t whitespace_at(std::string_view t, std::size_t pos) {
  // The caller must pass a position inside the text, since this byte is read unchecked.
  unsigned char c = static_cast<unsigned char>(t[pos]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  static constexpr std::array<std::string_view, 6> kUnicodeSpaces = {
      "\u00a0", "\u2007", "\u2009", "\u202f", "\u2028", "\u3000"};
  for (std::string_view s : kUnicodeSpaces) {
    // substr stops at the end of the text, so a sequence cut short there compares unequal instead
    // of being read past the end.
    if (t.substr(pos, s.size()) == s) return s.size();
  }
  // U+2000..U+200A (en quad .. hair space) share a prefix.
  if (t.size() >= pos + 3 && c == 0xE2 && static_cast<unsigned char>(t[pos + 1]) == 0x80) {
    // The first two bytes are settled, so the third decides: U+2000 is E2 80 80 and U+200A is E2
    // 80 8A.
    unsigned char d = static_cast<unsigned char>(t[pos + 2]);
    if (d >= 0x80 && d <= 0x8A) return 3;
    if (d == 0xA9) return 3;  // paragraph separator
  }
  return 0;
}

// Decodes the code point starting at `pos` and advances `pos` past it.
char32_t decode_next(std::string_view t, std::size_t& pos) {
  unsigned char c = static_cast<unsigned char>(t[pos]);
  char32_t cp;
  std::size_t len;
  if (c < 0x80) {
    cp = c;
    len = 1;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    len = 2;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    len = 3;
  } else {
    // Every remaining lead byte is taken as the start of four bytes; is_valid_utf8 has ruled out
    // the other forms before it calls.
    cp = c & 0x07;
    len = 4;
  }
  for (std::size_t i = 1; i < len && pos + i < t.size(); ++i) {
    // Each continuation byte adds its low six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 =
    // 0xE9.
    cp = (cp << 6) | (static_cast<unsigned char>(t[pos + i]) & 0x3F);
  }
  // Clamped so that a sequence cut off by the end leaves the position at the size, where the
  // callers' loops stop.
  pos = std::min(t.size(), pos + len);
  return cp;
}

// Decodes the next code point with its letter case folded.
char32_t fold_next(std::string_view t, std::size_t& pos) {
  char32_t cp = decode_next(t, pos);
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  // The Latin-1 capitals lie 32 below their small letters, as in ASCII. 0xD7 is the multiplication
  // sign, which would otherwise fold into the division sign at 0xF7.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  return cp;
}

}  // namespace

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t n = whitespace_at(text, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    // The whitespace must fill the last character exactly. Any other character gives 0, which
    // never equals this length of at least one byte.
    if (whitespace_at(text, start) != end - start) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string to_upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

bool equals_ignore_case_ascii(std::string_view a, std::string_view b) {
  // Lower-casing keeps the length, so texts of different sizes are told apart without making the
  // two copies.
  return a.size() == b.size() && to_lower_ascii(a) == to_lower_ascii(b);
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (fold_next(a, i) != fold_next(b, j)) return false;
  }
  // Both texts must be used up; otherwise a text would equal any longer one that begins with it.
  return i == a.size() && j == b.size();
}

bool is_ascii_digits(std::string_view text) {
  // all_of is true for an empty range, so emptiness needs its own test.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t utf8_length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return !is_continuation(static_cast<unsigned char>(c));
  }));
}

std::size_t utf8_byte_offset(std::string_view text, std::size_t char_index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
    // Tested before counting, so the index is zero-based: in "aéb", index 2 is byte 3, because é
    // takes two bytes.
    if (seen == char_index) return i;
    ++seen;
  }
  return text.size();
}

std::string utf8_substr(std::string_view text, std::size_t first, std::size_t last) {
  if (last <= first) return {};
  std::size_t begin = utf8_byte_offset(text, first);
  // The second search starts at the first character, so it counts last - first from there: for
  // "aéb" with 1 and 2, begin is 1 and end is 1 + 2 = 3, which gives "é".
  std::size_t end = begin + utf8_byte_offset(text.substr(begin), last - first);
  return std::string(text.substr(begin, end - begin));
}

std::string utf8_encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The lead byte takes the top bits and each later byte six more: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::optional<long long> parse_ascii_digits(std::string_view digits) {
  if (!is_ascii_digits(digits)) return std::nullopt;
  long long value = 0;
  for (char c : digits) {
    int d = c - '0';
    // Tested before multiplying, because signed overflow is undefined. With value
    // 922337203685477580, the digit 7 still fits and gives LLONG_MAX, while 8 lowers the limit to
    // 922337203685477579 and is refused.
    if (value > (LLONG_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t least = 0;  // the smallest code point of that length: shorter forms are overlong
    if (c < 0x80) {
      ++pos;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      least = 0x10000;
    } else {
      return false;
    }
    // Must come before the loop below, which reads length - 1 bytes past the lead.
    if (pos + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if (!is_continuation(static_cast<unsigned char>(text[pos + i]))) return false;
    }
    std::size_t next = pos;
    char32_t cp = decode_next(text, next);
    // C0 AF decodes to 0x2F, below the least of 0x80, and is refused as overlong; ED A0 80 decodes
    // to the surrogate 0xD800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    pos = next;
  }
  return true;
}

std::u32string utf8_decode(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) out += decode_next(text, pos);
  return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes after the replaced text, so what `to` inserts is not searched again, and
    // "aaa" with "aa" replaced by "b" gives "ba". An empty `from` would be found at the same place
    // forever.
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string percent_encode(std::string_view text, std::string_view also_kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    // Works on bytes, so é becomes %C3%A9. A zero byte is escaped even when also_kept holds one.
    if (unreserved || (c != 0 && also_kept.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kDelete = 0x7F;

// The end of the escape sequence that starts with ESC at `pos`: a control
// sequence ("ESC [" parameters and one final byte), an operating-system
// command ("ESC ]" up to BEL or "ESC \\"), or ESC and one more byte.
std::size_t end_of_escape(std::string_view t, std::size_t pos) {
  std::size_t at = pos + 1;
  if (at >= t.size()) return at;
  if (t[at] == '[') {
    for (++at; at < t.size(); ++at) {
      const unsigned char c = static_cast<unsigned char>(t[at]);
      if (c >= 0x40 && c <= 0x7E) return at + 1;
    }
    // Without a final byte the sequence runs to the end, and printable_text drops the rest of the
    // text.
    return at;
  }
  if (t[at] == ']') {
    for (++at; at < t.size(); ++at) {
      const unsigned char c = static_cast<unsigned char>(t[at]);
      if (c == kBell) return at + 1;
      // The terminator is two bytes long, so the second is looked at only when it exists.
      if (c == kEscape && at + 1 < t.size() && t[at + 1] == '\\') return at + 2;
    }
    return at;
  }
  return at + 1;
}

}  // namespace

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == kEscape) {
      pos = end_of_escape(text, pos);
      continue;
    }
    // U+0080..U+009F, the second set of control characters, in UTF-8.
    if (c == 0xC2 && pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[pos + 1]) <= 0x9F) {
      // Both bytes go together; each alone is above 0x20 and would pass the test below.
      pos += 2;
      continue;
    }
    ++pos;
    if (c == '\t') {
      out += ' ';
    } else if (c == '\n' || (c >= 0x20 && c != kDelete)) {
      // Bytes from 0x80 up pass one at a time, which keeps multi-byte characters whole. A carriage
      // return is dropped, so "\r\n" becomes "\n".
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace parvello

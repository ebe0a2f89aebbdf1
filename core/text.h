// Small text helpers shared by every layer.
//
// Text is UTF-8 throughout. Positions that the document scans use are counted
// in characters (Unicode code points), never in bytes; the helpers here convert
// between the two without ever splitting a multi-byte sequence.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvello {

// Removes surrounding whitespace: ASCII whitespace and the Unicode spaces
// common in legal text (no-break space, thin spaces, line separators).
std::string trim(std::string_view text);

// ASCII-only case mapping; other characters pass through unchanged.
std::string to_lower_ascii(std::string_view text);
std::string to_upper_ascii(std::string_view text);
bool equals_ignore_case_ascii(std::string_view a, std::string_view b);

// Case-insensitive comparison for citations and identifiers: letter case is
// folded for ASCII and for the common Latin-1 letters.
bool equals_ignore_case(std::string_view a, std::string_view b);

bool is_ascii_digits(std::string_view text);  // non-empty, 0-9 only

// A run of decimal digits as a number; none when the text is not such a run
// or its value does not fit.
std::optional<long long> parse_ascii_digits(std::string_view digits);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Number of characters (code points) in a UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Byte offset of the character with the given index (clamped to the end).
std::size_t utf8_byte_offset(std::string_view text, std::size_t char_index);

// Characters [first, last) of a UTF-8 text, clamped to the text.
std::string utf8_substr(std::string_view text, std::size_t first, std::size_t last);

// One code point as UTF-8, and a UTF-8 text as code points.
std::string utf8_encode(char32_t code_point);
std::u32string utf8_decode(std::string_view text);

// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Every byte other than an ASCII letter or digit, "-", ".", "_", "~" and the
// characters of `also_kept` as an upper-case percent-escape:
//   percent_encode("My Brief.pdf")            -> "My%20Brief.pdf"
//   percent_encode("/tmp/a b", "/")           -> "/tmp/a%20b"
std::string percent_encode(std::string_view text, std::string_view also_kept = {});

// The text as it may be shown on a terminal or in a message: terminal escape
// sequences (ESC and what belongs to it) and control characters removed, tabs
// turned into spaces; line breaks are kept.
std::string printable_text(std::string_view text);

}  // namespace parvello

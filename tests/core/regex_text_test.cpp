/*
 * Checks the regular-expression wrapper and the UTF-8 text helpers, mostly as tables of input and
 * expected result. A Regex is built by a constructor that throws on a bad pattern or by compile(),
 * which returns a status instead; search, match_at and find_all then run it. The text helpers are
 * free functions without shared state. Many inputs are not ASCII, because there offsets in
 * characters and in bytes part ways.
 */
#include <gtest/gtest.h>

#include "core/regex.h"
#include "core/text.h"

namespace parvello {
namespace {

TEST(Regex, UnicodeWhitespaceAndAsciiDigits) {
  Regex pattern(R"(Ex\.\s*(\d+))");
  auto m = pattern.search("see Ex.\u00a05");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group(1), "5");
  // Arabic-Indic digits are not decimal digits here.
  EXPECT_FALSE(pattern.search("Ex. \u0665"));
  // \d must keep its meaning inside a character class too.
  EXPECT_TRUE(Regex(R"([\d]+x)").search("12x"));
}

TEST(Regex, FindAllWithoutOverlapAndEmptyMatches) {
  Regex digits(R"(\d+)");
  auto all = digits.find_all("a1 22 333");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].text(), "333");
  // Empty matches at character positions 0, 1 and 2 make three; stepping through the four bytes
  // would make five.
  EXPECT_EQ(Regex("x*").find_all("\u00e9\u00e9").size(), 3u);  // never splits a character
}

TEST(Regex, InvalidUtf8SubjectNeverMatchesAndBadPatternThrows) {
  // The "a" stands before the bad byte, yet nothing matches: the subject is refused as a whole.
  EXPECT_FALSE(Regex("a").search("a\xff"));
  EXPECT_THROW(Regex("("), std::invalid_argument);
}

TEST(Regex, CompileSaysWhyAndWhereAPatternIsRefused) {
  // The raw string ends at its first )", so the pattern is the 12 characters up to x and its group
  // stays open. The error lies one past the end, at 13, counting from 1.
  Result<Regex> bad = Regex::compile(R"(\d+(?<page>x)");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().code(), Status::Code::invalid_argument);
  // The position is the pattern's as written, not that of "\d" translated.
  EXPECT_EQ(bad.status().message(), "missing closing parenthesis at character 13");
  EXPECT_TRUE(Regex::compile(R"(\d+)").ok());
}

TEST(Regex, NamedGroupsAndPatternsThatMayMatchNothing) {
  // (?J) allows the name "page" twice. Groups are numbered by opening parenthesis, so "page" is 1
  // and 2 and "volume" is 3, while group_names() gives a repeated name once.
  Regex named(R"((?J)(?<page>\d+)|p\.(?<page>\d+)|(?<volume>\d+)-)");
  EXPECT_EQ(named.group_names(), (std::vector<std::string>{"page", "volume"}));
  EXPECT_EQ(named.group_numbers("page"), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(named.group_numbers("volume"), std::vector<std::size_t>{3});
  EXPECT_TRUE(named.group_numbers("line").empty());
  // Lookarounds consume nothing, so a pattern made only of them may match empty; adding one plain
  // character, as in (?<!\w)a, rules that out.
  for (const char* empty : {"x*", "(?=a)", "(?<page>\\d+)?", "a|", "(?<!\\w)(?=ROA)"}) EXPECT_TRUE(Regex(empty).may_match_empty()) << empty;
  for (const char* some : {"x+", "R\\. (?<page>\\d+)", "(?<!\\w)a"}) EXPECT_FALSE(Regex(some).may_match_empty()) << some;
}

TEST(Regex, EscapeMatchesLiterally) {
  // The first $ is escaped and stands for itself; the one appended afterwards is still an anchor.
  Regex literal(Regex::escape("A.B+(x)[1]$") + "$");
  EXPECT_TRUE(literal.search("A.B+(x)[1]$"));
  EXPECT_FALSE(literal.search("AxBB(x)[1]$"));
}

TEST(Regex, MatchAtTakesOnlyAMatchBeginningThere) {
  Regex word(R"(Ex\.\s*(\d+))");
  EXPECT_EQ(word.match_at("x Ex. 5", 2)->group(1), "5");
  EXPECT_FALSE(word.match_at("x Ex. 5", 0));
  // The text has 7 bytes, so 8 lies past its end: the answer is no match, not an error.
  EXPECT_FALSE(word.match_at("x Ex. 5", 8));
  // Looking behind the start still sees the text before it.
  EXPECT_FALSE(Regex(R"(\bEx)").match_at("Index", 3));
}

TEST(Text, Utf8ValidityAndDigits) {
  // Beyond stray and cut-off bytes, the refused cases are an overlong form (C0 AF), a surrogate
  // (ED A0 80) and a value above U+10FFFF (F4 90 80 80).
  const std::pair<std::string, bool> cases[] = {
      {"VORNA_", true},       {"\u00e9\u2013\U0001F600", true}, {"\xff", false},       {"\xc3", false},
      {"\xc0\xaf", false},   {"\xed\xa0\x80", false},         {"\xf4\x90\x80\x80", false}, {"", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_utf8(text), valid) << text;
  EXPECT_EQ(parse_ascii_digits("000120"), 120);
  // Twenty nines do not fit in 64 bits, so the result is empty rather than wrapped or capped.
  EXPECT_EQ(parse_ascii_digits("99999999999999999999"), std::nullopt);
  EXPECT_EQ(parse_ascii_digits("12a"), std::nullopt);
}

TEST(Text, CharacterOffsetsAndTrim) {
  std::string s = "\u201cEx. 5\u201d";
  EXPECT_EQ(utf8_length(s), 7u);
  // The opening quotation mark is one character but three bytes, so character 1 begins at byte 3.
  EXPECT_EQ(utf8_byte_offset(s, 1), 3u);
  // The arguments are a start and an end in characters, not a length: 1 to 6 gives five
  // characters. An end past the text, such as 100 below, stops at the last character.
  EXPECT_EQ(utf8_substr(s, 1, 6), "Ex. 5");
  EXPECT_EQ(utf8_substr(s, 5, 100), "5\u201d");
  EXPECT_EQ(trim("\u00a0 Ex. 5\t\u2003"), "Ex. 5");
  EXPECT_EQ(trim("   "), "");
  EXPECT_TRUE(equals_ignore_case("\u00c9x. 5A", "\u00e9x. 5a"));
  EXPECT_FALSE(equals_ignore_case("5a", "5b"));
}

// One percent-encoder serves file names, link paths, URLs and file URLs;
// what each keeps unescaped is its own.
TEST(Text, PercentEncodingKeepsUnreservedAndTheCharactersAskedFor) {
  struct Case {
    std::string text;
    std::string also_kept;
    std::string encoded;
  };
  // Encoding goes byte by byte, so a two-byte letter gives two escapes. The string with a zero
  // byte states its length, since a plain literal would stop there.
  const Case cases[] = {
      {"My Brief (final) \xC3\xA9.pdf", "", "My%20Brief%20%28final%29%20%C3%A9.pdf"},
      {"AZaz09-._~", "", "AZaz09-._~"},
      {"/tmp/a b/c", "/", "/tmp/a%20b/c"},
      {"Ex.17.a:b?#%.pdf", "!$&'()*+,;=@/", "Ex.17.a%3Ab%3F%23%25.pdf"},
      {std::string("a\0b", 3), "/", "a%00b"},
      {"\x7F\x01\xFF", "", "%7F%01%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_encode(c.text, c.also_kept), c.encoded) << c.text;
}

TEST(Text, PrintableTextDropsControlsAndTerminalEscapes) {
  // An escape sequence goes whole, even when cut short, but a C1 control goes alone and leaves its
  // "31m". Some literals are split because \x would otherwise take the letters or digits after it
  // as more hex.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text\nsecond line", "plain text\nsecond line"},
      {"\x1b[31mError\x1b[0m: red", "Error: red"},
      {"\x1b]0;title\x07" "after", "after"},
      {"\x1b]0;title\x1b\\after", "after"},
      {"bell\x07 back\x08space\ttab\r", "bell backspace tab"},
      {"C1 \xC2\x9B" "31m control, \xC3\xA9 kept", "C1 31m control, \xC3\xA9 kept"},
      {"cut short \x1b[", "cut short "},
  };
  for (const auto& [text, printable] : cases) EXPECT_EQ(printable_text(text), printable) << text;
}

}  // namespace
}  // namespace parvello

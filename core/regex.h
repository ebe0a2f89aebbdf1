// Regular expressions: a thin wrapper over PCRE2.
//
// Patterns are compiled once, in UTF mode with Unicode properties, so "\s"
// matches a no-break space and "\b" knows accented letters. "\d" keeps its
// everyday meaning of an ASCII digit 0-9: the numbers it captures are read as
// decimal numbers. Match positions are byte offsets into the UTF-8 subject;
// text.h converts them to character positions where a caller needs those.
//
// A pattern written by a user (a citation style of a styles file) is compiled
// through Regex::compile, which says why PCRE2 refuses it; its named groups
// are found by name (group_numbers), and may_match_empty tells a pattern that
// could match a text of no characters, which no citation pattern may.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace parvello {

struct RegexMatch {
  std::size_t start = 0;  // byte offset of the whole match
  std::size_t end = 0;    // byte offset one past it
  // Group 0 is the whole match; a group that did not take part is empty,
  // and begins at npos.
  std::vector<std::string> groups;
  std::vector<std::size_t> group_starts;

  const std::string& text() const { return groups[0]; }
  const std::string& group(std::size_t i) const { return groups.at(i); }
  std::size_t group_start(std::size_t i) const { return group_starts.at(i); }
};

class Regex {
 public:
  enum class Case { sensitive, insensitive };

  // Throws std::invalid_argument with PCRE2's message when the pattern is bad.
  explicit Regex(std::string pattern, Case letter_case = Case::insensitive);

  // The same, with PCRE2's reason for a bad pattern as invalid_argument
  // ("missing closing parenthesis at character 12").
  static Result<Regex> compile(std::string pattern, Case letter_case = Case::insensitive);

  const std::string& pattern() const { return pattern_; }

  // The leftmost match at or after `start_byte`. A subject that is not valid
  // UTF-8 never matches.
  std::optional<RegexMatch> search(std::string_view subject, std::size_t start_byte = 0) const;

  // The match that begins exactly at `start_byte`, or none.
  std::optional<RegexMatch> match_at(std::string_view subject, std::size_t start_byte) const;

  // Every match, left to right, without overlap.
  std::vector<RegexMatch> find_all(std::string_view subject) const;

  // The names of the pattern's named groups, in name order.
  std::vector<std::string> group_names() const;

  // The numbers of the groups called `name` (several only where the pattern
  // allows duplicate names); empty when there is none.
  std::vector<std::size_t> group_numbers(std::string_view name) const;

  // Whether some match could be empty ("x*", "(?=a)"). PCRE2 judges this
  // from the compiled pattern and says yes when it cannot be sure (recursion),
  // a cautious answer for a check that refuses such patterns.
  bool may_match_empty() const;

  // Escapes every character that has a meaning in a pattern, so that `text`
  // is matched literally.
  static std::string escape(std::string_view text);

 private:
  struct Compiled;
  Regex(std::string pattern, std::shared_ptr<const Compiled> compiled)
      : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}
  static Result<std::shared_ptr<const Compiled>> compile_code(const std::string& pattern, Case letter_case);
  std::optional<RegexMatch> run(std::string_view subject, std::size_t start_byte, std::uint32_t options) const;
  std::string pattern_;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace parvello

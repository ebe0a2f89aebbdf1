// Page templates: how a record style's page numbers are written on a page's
// label ("ROA.{page}"), stamped on the page ("{volume}-ER-{page}") or put in
// a file's name ("ROA.{first}-{last}.pdf", "Appx{first}.pdf").
//
// A template is literal text with placeholders: {page}, {volume} and {case}
// in a page label or a stamp; {first}, {last}, {volume} and {case} in a file
// name, which ends in ".pdf" (a file name without {first} has its pages
// numbered from 1). A number may have leading zeros ("Appx0001"); a case is
// digits joined by hyphens ("19-40145").
//
// How a template is matched depends on its use:
//   page label  the whole label, letter case ignored
//   stamp       anywhere in a page's text, letter case kept, never inside a
//               word; a space stands for any run of white space
//   file name   the whole name, letter case ignored; a space and "_" stand
//               for each other
//
// Entry points:
//   PageTemplate::parse(text, use)  the template, or invalid_argument naming
//                                   the fault ("unknown placeholder {pg}")
//   match_whole(text)               the numbers of a label or file name, or none
//   find_all(text)                  the numbers of every stamp in a page's text
//   written(numbers)                the template filled in with `numbers`
//                                   ("ROA.123"), or none when the template
//                                   names a number they lack or lacks one
//                                   they have
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/regex.h"
#include "core/status.h"

namespace parvello::record {

enum class TemplateUse { page_label, stamp, file_name };

// What a template read: a page's number, or a file's first and last.
struct PageNumbers {
  std::optional<long long> volume;
  std::string record_case;          // empty when the template has none
  std::optional<long long> page;    // {page}, or a file name's {first}
  std::optional<long long> last;    // a file name's {last}

  bool operator==(const PageNumbers& other) const = default;
};

class PageTemplate {
 public:
  // The placeholders, in the order of their groups in the pattern.
  enum class Slot { page, last, volume, record_case };

  static Result<PageTemplate> parse(std::string_view text, TemplateUse use);

  const std::string& text() const { return text_; }

  std::optional<PageNumbers> match_whole(std::string_view text) const;
  std::vector<PageNumbers> find_all(std::string_view text) const;
  std::optional<std::string> written(const PageNumbers& numbers) const;

 private:
  PageTemplate(std::string text, Regex regex, std::vector<Slot> slots)
      : text_(std::move(text)), regex_(std::move(regex)), slots_(std::move(slots)) {}
  std::optional<PageNumbers> numbers_of(const RegexMatch& match) const;

  std::string text_;
  Regex regex_;
  std::vector<Slot> slots_;  // the placeholders in order: group i + 1 is slots_[i]
};

}  // namespace parvello::record

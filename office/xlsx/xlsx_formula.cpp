/*
 * Works on formula text with a light scanner, not a full parser. One half recognises a HYPERLINK
 * call at the very start of a formula and pulls out its constant arguments. The other moves
 * relative references by a number of rows and columns, as when a formula is copied to another
 * cell, and copies what it doesn't take for a reference. The scanning helpers share a position
 * passed by reference, which they leave just after what they have read.
 */
#include "office/xlsx/xlsx_formula.h"

#include <cctype>
#include <vector>

#include "core/text.h"
#include "office/opc/package.h"
#include "office/xlsx/xlsx_cells.h"

namespace parvello::office {

namespace {

void skip_spaces(std::string_view text, std::size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
}

// A text constant "..." ("" inside stands for one quote) at `i`.
std::optional<std::string> read_text_constant(std::string_view text, std::size_t& i) {
  // With no opening quote `i` stays where it was; with no closing quote it ends up at the end of
  // the text. The result is nothing in both cases, so a caller that needs to tell them apart
  // checks for the quote first.
  if (i >= text.size() || text[i] != '"') return std::nullopt;
  std::string value;
  for (++i; i < text.size(); ++i) {
    if (text[i] != '"') {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      value += '"';
      ++i;
    } else {
      ++i;
      return value;
    }
  }
  return std::nullopt;
}

bool is_name_char(char c) {
  // The dollar belongs to a name so that "$B$2" arrives as one token. Bytes from 0x80 up are parts
  // of UTF-8 characters, and counting them in keeps a name with accents in one piece.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' ||
         c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// One half of a reference, a column or a row counted from 1; `absolute` records the dollar before
// it.
struct Part {
  bool absolute;
  std::uint32_t value;
};

// "$AB" / "AB" as a column, "$12" / "12" as a row.
std::optional<Part> column_part(std::string_view text) {
  bool absolute = !text.empty() && text[0] == '$';
  auto column = column_number(text.substr(absolute ? 1 : 0));
  if (!column) return std::nullopt;
  return Part{absolute, *column};
}

std::optional<Part> row_part(std::string_view text) {
  bool absolute = !text.empty() && text[0] == '$';
  std::string_view digits = text.substr(absolute ? 1 : 0);
  // The limit of seven digits and the digits-only test keep std::stoul from throwing.
  if (digits.empty() || digits.size() > 7 || !is_ascii_digits(digits)) return std::nullopt;
  std::uint32_t row = static_cast<std::uint32_t>(std::stoul(std::string(digits)));
  if (row < 1 || row > kMaxRows) return std::nullopt;
  return Part{absolute, row};
}

// Moves one part; false when it falls off the grid.
bool move(Part& part, long by, std::uint32_t limit) {
  if (part.absolute) return true;
  // Signed arithmetic, so that moving row 1 up by one gives 0 and is refused instead of wrapping
  // round to a huge row.
  long moved = static_cast<long>(part.value) + by;
  if (moved < 1 || moved > static_cast<long>(limit)) return false;
  part.value = static_cast<std::uint32_t>(moved);
  return true;
}

std::string text_of_column(const Part& p) { return (p.absolute ? "$" : "") + column_letters(p.value); }
std::string text_of_row(const Part& p) { return (p.absolute ? "$" : "") + std::to_string(p.value); }

// A cell reference token ("B$2"), shifted; nothing when the token is not one.
std::optional<std::string> shift_cell_token(std::string_view token, long rows, long columns) {
  // Splits after the letters, so a second dollar goes to the row: "$B$2" becomes "$B" and "$2".
  // The token must not be empty. One such as "Total1" fails in column_part, which takes at most
  // three letters.
  std::size_t split = token[0] == '$' ? 1 : 0;
  while (split < token.size() && std::isalpha(static_cast<unsigned char>(token[split]))) ++split;
  auto column = column_part(token.substr(0, split));
  auto row = row_part(token.substr(split));
  if (!column || !row) return std::nullopt;
  // One part off the grid spoils the whole reference: A1 moved one column left is "#REF!".
  // Otherwise B$2 moved by 3 rows and 1 column becomes C$2.
  if (!move(*column, columns, kMaxColumns) || !move(*row, rows, kMaxRows)) return "#REF!";
  return text_of_column(*column) + text_of_row(*row);
}

// Reads "HYPERLINK (" at the start of a formula; false when it is not there.
bool read_hyperlink_call(std::string_view formula, std::size_t& i) {
  static constexpr std::string_view kName = "HYPERLINK";
  skip_spaces(formula, i);
  // The length is tested first, so the comparison sees a full-length piece. The formula is
  // expected without a leading "=", since the name must be the first thing after any spaces.
  if (formula.size() < i + kName.size() || !equals_ignore_case_ascii(formula.substr(i, kName.size()), kName)) {
    return false;
  }
  i += kName.size();
  skip_spaces(formula, i);
  if (i >= formula.size() || formula[i] != '(') return false;
  ++i;
  return true;
}

// The two text constants of HYPERLINK("target") or HYPERLINK("target","text").
struct HyperlinkFormula {
  std::string target;
  std::optional<std::string> shown;
};

std::optional<HyperlinkFormula> parse_hyperlink_formula(std::string_view formula) {
  std::size_t i = 0;
  if (!read_hyperlink_call(formula, i)) return std::nullopt;
  skip_spaces(formula, i);
  auto target = read_text_constant(formula, i);
  if (!target) return std::nullopt;
  skip_spaces(formula, i);
  std::optional<std::string> shown;
  if (i < formula.size() && formula[i] == ',') {
    ++i;
    skip_spaces(formula, i);
    shown = read_text_constant(formula, i);
    // After a comma a second text constant is required; a cell reference or a number there makes
    // the whole formula unsuitable.
    if (!shown) return std::nullopt;
    skip_spaces(formula, i);
  }
  if (i >= formula.size() || formula[i] != ')') return std::nullopt;
  ++i;
  skip_spaces(formula, i);
  // Nothing but spaces may follow the closing parenthesis, so HYPERLINK("a")&"b" is not taken for
  // a plain link.
  if (i != formula.size()) return std::nullopt;
  return HyperlinkFormula{*target, shown};
}

}  // namespace

bool is_hyperlink_formula(std::string_view formula) {
  std::size_t i = 0;
  // Looks no further than the opening parenthesis. It is true for HYPERLINK(A1) as well, for which
  // the two functions below return nothing.
  return read_hyperlink_call(formula, i);
}

std::optional<std::string> hyperlink_formula_result(std::string_view formula) {
  auto parsed = parse_hyperlink_formula(formula);
  if (!parsed) return std::nullopt;
  // Tests whether a second argument was given, not whether it has text: HYPERLINK("a","") results
  // in an empty string.
  return parsed->shown ? *parsed->shown : parsed->target;
}

std::optional<std::string> hyperlink_formula_target(std::string_view formula) {
  auto parsed = parse_hyperlink_formula(formula);
  if (!parsed) return std::nullopt;
  return parsed->target;
}

void check_formula_limits(std::string_view formula) {
  // One is added to the length, so a formula of exactly kMaxFormulaLength characters is already
  // refused. Lengths here are measured with utf8_length, not in bytes.
  if (utf8_length(formula) + 1 > kMaxFormulaLength) {
    throw OfficeError("The formula is longer than " + std::to_string(kMaxFormulaLength) +
                      " characters");
  }
  for (std::size_t i = 0; i < formula.size();) {
    if (formula[i] != '"') {
      ++i;
      continue;
    }
    // Moves `i` past the closing quote, so the loop goes on after the constant. A doubled quote
    // counts as one character towards the limit, as it is already reduced to one here.
    auto constant = read_text_constant(formula, i);
    if (!constant) throw OfficeError("The formula has an unterminated text constant");
    if (utf8_length(*constant) > kMaxFormulaTextConstant) {
      throw OfficeError("Text values in formulas are limited to 255 characters");
    }
  }
}

// Goes through the formula once from left to right; each branch appends its piece to `out` and
// moves `i` past it. Moving A1+$B$2 by one row and one column gives B2+$B$2.
std::string shift_formula(std::string_view formula, long rows, long columns) {
  std::string out;
  std::size_t i = 0;
  while (i < formula.size()) {
    char c = formula[i];
    if (c == '"' || c == '\'') {  // text constant or quoted sheet name: copied as is
      std::size_t end = i + 1;
      while (end < formula.size()) {
        if (formula[end] == c) {
          if (end + 1 < formula.size() && formula[end + 1] == c) {
            // A doubled delimiter is an escaped one, so both are stepped over and the quoted
            // stretch goes on.
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // Takes in the closing delimiter. When there is none, `end` is already at the end of the
      // text and the minimum keeps it there, so the rest is copied.
      end = std::min(end + 1, formula.size());
      out.append(formula.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '[') {  // structured reference or external book: copied as is
      // Brackets nest, as in Table1[[#All],[Cost]], so the copy ends at the bracket that brings
      // the depth back to 0.
      int depth = 0;
      std::size_t end = i;
      for (; end < formula.size(); ++end) {
        if (formula[end] == '[') ++depth;
        if (formula[end] == ']' && --depth == 0) break;
      }
      end = std::min(end + 1, formula.size());
      out.append(formula.substr(i, end - i));
      i = end;
      continue;
    }
    if (!is_name_char(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < formula.size() && is_name_char(formula[end])) ++end;
    std::string_view token = formula.substr(i, end - i);
    // Without this test LOG10( would be moved like the cell in column LOG, row 10, and a sheet
    // named Q1 in Q1!A1 would be renamed. Only the name is copied here; the A1 after the "!" is
    // still moved in a later round.
    const bool before_paren = end < formula.size() && formula[end] == '(';
    const bool before_bang = end < formula.size() && formula[end] == '!';
    // Function names and sheet names are not references.
    if (before_paren || before_bang) {
      out.append(token);
      i = end;
      continue;
    }
    // Whole columns (A:C) and whole rows (1:3) come as two tokens around ':'.
    if (end < formula.size() && formula[end] == ':') {
      std::size_t second_end = end + 1;
      while (second_end < formula.size() && is_name_char(formula[second_end])) ++second_end;
      std::string_view second = formula.substr(end + 1, second_end - end - 1);
      // Each token must be a bare column or a bare row. In A1:B2 neither is, so the code falls
      // through, and the two corners are moved as separate cells with the colon copied between
      // them.
      auto c1 = column_part(token), c2 = column_part(second);
      auto r1 = row_part(token), r2 = row_part(second);
      if (c1 && c2) {
        bool ok = move(*c1, columns, kMaxColumns) && move(*c2, columns, kMaxColumns);
        // One end off the grid replaces both ends and the colon by a single "#REF!". Moved one
        // column right, A:C becomes B:D and $A:C becomes $A:D.
        out += ok ? text_of_column(*c1) + ":" + text_of_column(*c2) : "#REF!";
        i = second_end;
        continue;
      }
      if (r1 && r2) {
        bool ok = move(*r1, rows, kMaxRows) && move(*r2, rows, kMaxRows);
        out += ok ? text_of_row(*r1) + ":" + text_of_row(*r2) : "#REF!";
        i = second_end;
        continue;
      }
    }
    // A token that starts with a digit is a number ("1E5"), never a cell.
    auto shifted = std::isdigit(static_cast<unsigned char>(token[0]))
                       ? std::nullopt
                       : shift_cell_token(token, rows, columns);
    // A token that is no cell, such as a defined name or TRUE, is copied unchanged. "#REF!" counts
    // as a shifted result and does replace the token.
    out += shifted ? *shifted : std::string(token);
    i = end;
  }
  return out;
}

}  // namespace parvello::office

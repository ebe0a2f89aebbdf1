/*
 * Splits a field instruction into tokens, then walks them once to pick out the target and the
 * location. Each token records whether it was quoted, because a quoted text is never taken for the
 * field name or for a switch. The field name must come first; each later token is a switch, the
 * argument a switch consumes, or a candidate for the target, of which the first wins.
 */
#include "office/docx/hyperlink_field.h"

#include <vector>

#include "core/text.h"

namespace parvello::office {

namespace {

struct FieldToken {
  std::string text;
  bool quoted = false;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The instruction's words and quoted texts, "\\" and "\"" unescaped.
std::vector<FieldToken> field_tokens(std::string_view instruction) {
  std::vector<FieldToken> tokens;
  std::size_t at = 0;
  while (at < instruction.size()) {
    if (is_space(instruction[at])) {
      ++at;
      continue;
    }
    FieldToken token;
    token.quoted = instruction[at] == '"';
    if (token.quoted) ++at;
    while (at < instruction.size()) {
      const char c = instruction[at];
      if (token.quoted ? c == '"' : is_space(c)) break;
      // Before any other character a backslash stands for itself, so \l keeps its backslash and
      // reaches switch_letter as two characters.
      const bool escape = c == '\\' && at + 1 < instruction.size() &&
                          (instruction[at + 1] == '\\' || instruction[at + 1] == '"');
      token.text += escape ? instruction[at + 1] : c;
      at += escape ? 2 : 1;
    }
    if (token.quoted) ++at;  // the closing quote
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// "\l" and the like: a switch, whose letter is returned in lower case.
std::optional<char> switch_letter(const FieldToken& token) {
  if (token.quoted || token.text.size() != 2 || token.text[0] != '\\') return std::nullopt;
  return to_lower_ascii(token.text.substr(1))[0];
}

}  // namespace

std::optional<std::string> hyperlink_field_target(std::string_view instruction) {
  const std::vector<FieldToken> tokens = field_tokens(instruction);
  if (tokens.empty() || tokens[0].quoted || to_lower_ascii(tokens[0].text) != "hyperlink") return std::nullopt;
  std::optional<std::string> target;
  std::optional<std::string> location;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (std::optional<char> letter = switch_letter(tokens[i])) {
      const bool takes_argument = *letter == 'l' || *letter == 'o' || *letter == 't';
      // Stepping over the argument keeps it from being taken for the target: HYPERLINK \l "page=3"
      // sets only the location, so the result is none.
      if (takes_argument && i + 1 < tokens.size()) {
        ++i;
        if (*letter == 'l') location = tokens[i].text;
      }
    } else if (!target) {
      target = tokens[i].text;
    }
  }
  if (!target || target->empty()) return std::nullopt;
  return location && !location->empty() ? *target + "#" + *location : *target;
}

}  // namespace parvello::office

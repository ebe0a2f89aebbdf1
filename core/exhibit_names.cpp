#include "core/exhibit_names.h"

namespace parvello {

namespace {

// Bates numbers longer than this do not fit a long long.
constexpr std::size_t kMaxBatesDigits = 18;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the identifier at the start of `text`, or 0 when there is
// none or it runs on into the name without a separator.
std::size_t identifier_length(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && is_digit(text[end])) ++end;
  if (end > 0) {
    if (end < text.size() && is_letter(text[end])) ++end;
  } else if (!text.empty() && is_letter(text[0])) {
    end = 1;
  }
  if (end < text.size() && !is_exhibit_name_separator(text[end])) return 0;
  return end;
}

// ".pdf": a dot and letters or digits, nothing else.
bool is_extension(std::string_view text) {
  if (text.size() < 2 || text.front() != '.') return false;
  for (char c : text.substr(1)) {
    if (!is_digit(c) && !is_letter(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<ExhibitName> parse_exhibit_name(std::string_view file_name) {
  for (const char* form : kExhibitNameForms) {
    const std::string_view prefix(form);
    if (file_name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view after = file_name.substr(prefix.size());
    const std::size_t length = identifier_length(after);
    if (length == 0) continue;
    ExhibitName name{std::string(after.substr(0, length)), ""};
    std::string_view rest = after.substr(length);
    if (is_extension(rest)) return name;  // "Ex. 5.pdf"
    while (!rest.empty() && is_exhibit_name_separator(rest.front())) rest.remove_prefix(1);
    name.rest = std::string(rest);
    return name;
  }
  return std::nullopt;
}

std::optional<BatesName> parse_bates_name(std::string_view file_name, std::string_view prefix) {
  if (prefix.empty() || file_name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view after = file_name.substr(prefix.size());
  std::size_t digits = 0;
  while (digits < after.size() && is_digit(after[digits])) ++digits;
  if (digits == 0 || digits > kMaxBatesDigits) return std::nullopt;
  return BatesName{std::stoll(std::string(after.substr(0, digits))), digits};
}

}  // namespace parvello

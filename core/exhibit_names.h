// Exhibit file names: how a file in the exhibit folder names its exhibit.
//
// An exhibit file's name begins with one of the forms below followed by the
// exhibit's identifier ("Ex. 5", "Exhibit_12A", "Ex_C"), and either ends
// there or goes on with "_", "-", "." or a space ("Ex. 5 Letter.pdf"). The
// exhibit matcher builds names from an identifier with these forms; the
// filing PDF reads the identifier back out of a name. A Bates production PDF
// is named by the Bates prefix and the number of its first page
// ("VORNA_000120.pdf", or a range "VORNA_000120-VORNA_000150.pdf").
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace parvello {

// The file-name prefixes formed from an identifier, in the order tried.
inline constexpr std::array<const char*, 6> kExhibitNameForms = {"Ex. ", "Ex.", "Ex ",
                                                                 "Ex_", "Exhibit ", "Exhibit_"};

// A name that continues after the prefix must continue with one of these.
inline bool is_exhibit_name_separator(char c) { return c == '_' || c == '-' || c == '.' || c == ' '; }

// An exhibit file name taken apart: "Ex. 12A - Letter.pdf" gives the
// identifier "12A" and the rest "Letter.pdf" (the separators after the
// identifier dropped; "" when the name holds nothing but the extension).
struct ExhibitName {
  std::string identifier;
  std::string rest;
};

// The identifier is digits with at most one letter after them, or a single
// letter. No value for a name that follows none of the forms.
std::optional<ExhibitName> parse_exhibit_name(std::string_view file_name);

// The Bates number of a production PDF's first page: the digits right after
// the prefix (letter case counts, as in the Bates map). No value when the
// name does not begin with the prefix and a digit, or the number is too long.
struct BatesName {
  long long start = 0;
  std::size_t digits = 0;  // how many digits the name spells it with ("000120": 6)
};
std::optional<BatesName> parse_bates_name(std::string_view file_name, std::string_view prefix);

}  // namespace parvello

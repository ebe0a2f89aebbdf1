/*
 * Takes link targets apart: the file, the page in a "#page=" ending, and the scheme in front.
 * split_link_target reads plain targets, while followed_uri_target first cuts a URI at its "#" and
 * decodes the path before handing the fragment to it. The functions keep no state, and text that
 * does not fit a form is left in place or gives an empty answer, not an error.
 */
#include "core/link_targets.h"

#include <cctype>

#include "core/text.h"

namespace parvello {

namespace {

constexpr std::string_view kPageFragment = "#page=";
// More digits than this cannot be a page a PDF holds (nor fit a long long).
constexpr std::size_t kMaxPageDigits = 15;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

LinkTarget split_link_target(std::string_view target) {
  // The last mark counts, since a file name may hold one too: "a#page=2.pdf#page=7" gives
  // "a#page=2.pdf" and page 7. If what follows is not a page number, the whole text stays the
  // path.
  const std::size_t at = target.rfind(kPageFragment);
  if (at != std::string_view::npos) {
    const std::string_view digits = target.substr(at + kPageFragment.size());
    if (is_ascii_digits(digits) && digits.size() <= kMaxPageDigits) {
      return {std::string(target.substr(0, at)), std::stoll(std::string(digits))};
    }
  }
  return {std::string(target), std::nullopt};
}

LinkTarget followed_uri_target(std::string_view uri) {
  const std::size_t hash = uri.find('#');
  // The cut comes before the decoding, so an escaped "#" stays in the file name:
  // "a%23b.pdf#page=3" gives "a#b.pdf" and page 3.
  LinkTarget target{percent_decoded(uri.substr(0, hash)), std::nullopt};
  if (hash != std::string_view::npos) {
    const LinkTarget fragment = split_link_target(uri.substr(hash));
    if (fragment.path.empty()) {
      target.page = fragment.page;
    } else {
      target.path += "#";
    }
  }
  return target;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied as it stands, as in "100%". Decoded text is
    // not read again: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string uri_scheme(std::string_view target) {
  const std::size_t colon = target.find(':');
  // A single letter before the colon is taken for a Windows drive, so "C:\x.pdf" has no scheme.
  if (colon == std::string_view::npos || colon < 2) return "";
  if (!std::isalpha(static_cast<unsigned char>(target[0]))) return "";
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  return to_lower_ascii(target.substr(0, colon));
}

bool is_web_link(std::string_view target) {
  const std::string scheme = uri_scheme(target);
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

}  // namespace parvello

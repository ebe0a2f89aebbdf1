#include "office/opc/hyperlink_target.h"

#include <cctype>
#include <string_view>

#include "core/text.h"

namespace parvello::office {

namespace {

// Path characters kept besides the unreserved ones: the sub-delimiters, "@"
// and "/". ":" is escaped so a relative path never reads as a scheme; "?" is
// escaped because it would begin a query.
constexpr std::string_view kPathCharactersKept = "!$&'()*+,;=@/";

// URLs keep their own escapes, delimiters and fragment: every printable ASCII
// character is kept but those that may never appear in a URI ("<>\"{}|\\^`").
// Spaces, controls and non-ASCII bytes are escaped.
constexpr std::string_view kUrlCharactersKept = "!#$%&'()*+,/:;=?@[]";

std::string encode_path(const std::string& path) { return percent_encode(path, kPathCharactersKept); }

std::string encode_url(const std::string& url) { return percent_encode(url, kUrlCharactersKept); }

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A URL: a scheme followed by "//" ("https://", "file:///") or "mailto:". A
// file name may look like a scheme ("Ex.17.a:b.pdf"), but it never holds
// "//", for "/" separates folders.
bool has_scheme(const std::string& address) {
  // Two characters at least, so "C:" stays a drive letter.
  std::size_t colon = address.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(address[0]))) {
    return false;
  }
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = address[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return address.compare(colon + 1, 2, "//") == 0 ||
         std::string_view(address).substr(0, colon) == "mailto";
}

bool is_windows_absolute(const std::string& address) {
  bool drive = address.size() >= 3 && std::isalpha(static_cast<unsigned char>(address[0])) &&
               address[1] == ':' && (address[2] == '\\' || address[2] == '/');
  bool share = address.rfind("\\\\", 0) == 0;
  return drive || share;
}

}  // namespace

std::string hyperlink_target(const std::string& address,
                             const std::optional<std::string>& sub_address) {
  std::string target;
  if (has_scheme(address)) {
    target = encode_url(address);
  } else if (is_windows_absolute(address)) {
    std::string path = address;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    // "//server/share" keeps its host; "C:/x" gets an empty one.
    target = path.rfind("//", 0) == 0 ? "file:" + encode_path(path)
                                      : "file:///" + path.substr(0, 2) + encode_path(path.substr(2));
  } else {
    target = encode_path(address);
  }
  if (sub_address && !sub_address->empty()) target += "#" + encode_url(*sub_address);
  return target;
}

std::string address_of_target(const std::string& target) {
  return target.substr(0, target.find('#'));
}

std::string hyperlink_target_of_link(const std::string& link) {
  const std::size_t hash = link.find('#');
  const std::string address = link.substr(0, hash);
  std::string target;
  if (has_scheme(address) || is_windows_absolute(address)) {
    target = hyperlink_target(address, std::nullopt);
  } else {
    // Escapes already written ("%20") are kept; everything else is encoded.
    for (std::size_t i = 0; i < address.size(); ++i) {
      const bool kept_escape =
          address[i] == '%' && i + 2 < address.size() && is_hex(address[i + 1]) && is_hex(address[i + 2]);
      if (kept_escape) {
        target += address.substr(i, 3);
        i += 2;
      } else {
        target += encode_path(address.substr(i, 1));
      }
    }
  }
  if (hash != std::string::npos) target += "#" + encode_url(link.substr(hash + 1));
  return target;
}

std::string link_text_of_path(const std::string& path) {
  const bool url = path.rfind("file:", 0) == 0;
  std::string out;
  for (unsigned char c : path) {
    if (c < 0x20 || c == '%' || c == '#') {
      out += percent_encode(std::string(1, static_cast<char>(c)));
    } else {
      out += static_cast<char>(c);
    }
  }
  const std::size_t colon = out.find(':');
  if (!url && colon != std::string::npos && colon < out.find('/')) out = "./" + out;
  return out;
}

}  // namespace parvello::office

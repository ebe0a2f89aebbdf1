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
  return true;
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

}  // namespace parvello::office

#include "office/opc/hyperlink_target.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace parvello::office {

namespace {

const char kHex[] = "0123456789ABCDEF";

void escape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

bool is_unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// A path segment character that needs no escape: unreserved or a
// sub-delimiter, or "@". ":" is escaped so a relative path never reads as a
// scheme; "?" is escaped because it would begin a query.
bool path_char_kept(unsigned char c) {
  return is_unreserved(c) || std::strchr("!$&'()*+,;=@/", c) != nullptr;
}

std::string encode_path(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (c != 0 && path_char_kept(c)) {
      out += static_cast<char>(c);
    } else {
      escape(out, c);
    }
  }
  return out;
}

// URLs keep their own escapes, delimiters and fragment; only what may never
// appear in a URI is escaped (spaces, controls, non-ASCII bytes, and the
// characters "<>\"{}|\\^`").
std::string encode_url(const std::string& url) {
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F || std::strchr("<>\"{}|\\^`", c) != nullptr) {
      escape(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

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
    for (std::size_t i = 0; i < address.size(); ++i) {
      const auto c = static_cast<unsigned char>(address[i]);
      const bool kept_escape = c == '%' && i + 2 < address.size() && is_hex(address[i + 1]) && is_hex(address[i + 2]);
      if (kept_escape || (c != '%' && c != 0 && path_char_kept(c))) {
        target += static_cast<char>(c);
      } else {
        escape(target, c);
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
      escape(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  const std::size_t colon = out.find(':');
  if (!url && colon != std::string::npos && colon < out.find('/')) out = "./" + out;
  return out;
}

}  // namespace parvello::office

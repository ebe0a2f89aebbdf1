/*
 * Converts cell text between plain UTF-8 and the escaped form kept in string items. Reading joins
 * the text pieces of an item and decodes the result once; writing encodes first and then fills a
 * single text element. Decoder and encoder share one recogniser of escapes, so a literal sequence
 * is protected exactly where the decoder would react to it.
 */
#include "office/xlsx/xlsx_strings.h"

#include <cstring>

#include "core/text.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape "_xHHHH_" at `i`, or -1.
long escape_at(std::string_view text, std::size_t i) {
  // The length test comes first and keeps the indexes in range; it also answers -1 when `i` is at
  // the end, which the surrogate lookup relies on.
  if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
  long value = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    int h = hex_value(text[k]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}


void append_text_of(std::string& out, pugi::xml_node t) {
  for (pugi::xml_node piece : t.children()) {
    // CDATA sections count as text too; comments and nested elements are skipped.
    if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata) out += piece.value();
  }
}

}  // namespace

std::string decode_escaped_text(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    long unit = escape_at(text, i);
    if (unit < 0) {
      // Just one byte is copied, so the next underscore gets its own try: "__x000D_" gives "_" and
      // a carriage return.
      out += text[i++];
      continue;
    }
    i += 7;
    // A surrogate pair arrives as two escapes.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      long low = escape_at(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 7;
        // For example D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        out += utf8_encode(static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        continue;
      }
    }
    out += utf8_encode(static_cast<char32_t>(unit));
  }
  return out;
}

std::string encode_escaped_text(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a UTF-8 byte of 0x80 or more could be negative as a char and pass for a
    // control character below.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '_' && escape_at(text, i) >= 0) {
      out += "_x005F_";
      continue;
    }
    if (c < 0x20 && c != '\t' && c != '\n') {
      out += "_x00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '_';
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string string_item_text(pugi::xml_node item) {
  std::string raw;
  for (pugi::xml_node child : item.children()) {
    const char* name = local_name(child);
    if (std::strcmp(name, "t") == 0) {
      append_text_of(raw, child);
    } else if (std::strcmp(name, "r") == 0) {
      for (pugi::xml_node t : child.children()) {
        if (std::strcmp(local_name(t), "t") == 0) append_text_of(raw, t);
      }
    }
  }
  // Decoded after joining, so a surrogate pair split over two runs still becomes one character.
  return decode_escaped_text(raw);
}

void write_string_item(pugi::xml_node item, std::string_view text, const std::string& prefix) {
  pugi::xml_node t = item.append_child((prefix + "t").c_str());
  std::string encoded = encode_escaped_text(text);
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Tests the encoded text: a carriage return at either end is already an escape and needs no
  // preserving.
  if (!encoded.empty() && (is_space(encoded.front()) || is_space(encoded.back()))) {
    t.append_attribute("xml:space").set_value("preserve");
  }
  t.text().set(encoded.c_str());
}

std::vector<std::string> read_shared_strings(const pugi::xml_document& doc) {
  std::vector<std::string> strings;
  for (pugi::xml_node si : doc.document_element().children()) {
    // An empty item still takes a place, or later indexes would shift.
    if (std::strcmp(local_name(si), "si") == 0) strings.push_back(string_item_text(si));
  }
  return strings;
}

}  // namespace parvello::office

/*
 * Builds each page by hand as a content stream, placing text by arithmetic instead of font
 * metrics. Titles and lines are first turned into WinAnsi, one byte for each character, so that a
 * string's byte count gives its width; wrapping, centring and shrinking the title all rest on
 * that. The pages share a single indirect resource dictionary that holds the two fonts. Embedding
 * rewrites those font dictionaries in place, so it may come before or after the pages are made.
 */
#include "office/pdf/text_sheet.h"

#include <algorithm>
#include <map>

#include "core/text.h"
#include "core/trace.h"
#include "office/files/office_error.h"
#include "office/pdf/truetype_font.h"

namespace parvello::office {

namespace {

// One-inch margins, in points.
constexpr double kMargin = 72;
// The least width text is set in, on pages narrower than the margins allow.
constexpr double kLeastTextWidth = 72;
// Courier's advance width, in ems.
constexpr double kGlyphWidth = 0.6;
constexpr double kTitleSize = 36;
constexpr double kLineSize = 12;
// Baselines are kLineSize + kLineGap = 18 points apart. On a page 792 points high with a full-size
// title, the first line sits at 528 - 36 - 12 = 480 and the 24th at 480 - 23 * 18 = 66.
constexpr double kLineGap = 6;
// The lines that fit below the title; a longer text ends in "...".
constexpr std::size_t kMaxLines = 24;
// Liberation Mono, of the package fonts-liberation2, has Courier's widths.
constexpr const char* kEmbeddedRegular = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
constexpr const char* kEmbeddedBold = "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf";

// The WinAnsi bytes of the characters outside Latin-1 that file names and
// messages use.
const std::map<char32_t, char>& win_ansi_extras() {
  static const std::map<char32_t, char> extras = {
      {U'\u20AC', '\x80'}, {U'\u2026', '\x85'}, {U'\u2018', '\x91'}, {U'\u2019', '\x92'},
      {U'\u201C', '\x93'}, {U'\u201D', '\x94'}, {U'\u2022', '\x95'}, {U'\u2013', '\x96'},
      {U'\u2014', '\x97'}, {U'\u2122', '\x99'}};
  return extras;
}

// Parentheses delimit a PDF string and the backslash escapes, so these three get a backslash: a(b
// becomes (a\(b). Other bytes go in as they are.
std::string pdf_string_literal(const std::string& bytes) {
  std::string out = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// `text` cut into lines of at most `width` characters, at spaces where it can.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    // The search includes position `width` itself, so a word that ends exactly at the limit stays
    // whole: "hello world" at width 5 gives "hello" and "world". A space at position 0 doesn't
    // count, as cutting there would give an empty line.
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    // The space at the cut is dropped, and only that one. Each round removes at least one
    // character as long as `width` is not 0; make never passes less than 10.
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  // Runs for empty text too, which therefore gives one empty line and keeps its place on the
  // sheet.
  lines.push_back(rest);
  return lines;
}

std::string centred_text(double page_width, const std::string& font, double size, double y, const std::string& bytes) {
  const double width = static_cast<double>(bytes.size()) * kGlyphWidth * size;
  // Ten characters at size 12 are 72 points wide and start at 270 on a 612-point page. Text wider
  // than the page starts at its left edge instead of at a negative x.
  const double x = std::max(0.0, (page_width - width) / 2);
  return "BT /" + font + " " + std::to_string(size) + " Tf " + std::to_string(x) + " " +
         std::to_string(y) + " Td " + pdf_string_literal(bytes) + " Tj ET\n";
}

QPDFObjectHandle standard_font(QPDF& pdf, const char* name) {
  QPDFObjectHandle font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>");
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
  // Indirect, so that the resource dictionary refers to one font object which embed_fonts can
  // later change for all the sheets.
  return pdf.makeIndirectObject(font);
}

}  // namespace

std::string to_win_ansi(const std::string& utf8) {
  std::string out;
  for (char32_t c : utf8_decode(utf8)) {
    // In these two ranges the code point and the WinAnsi byte are the same number. Control
    // characters, line breaks and tabs among them, fall outside and end up as "?".
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
    } else if (auto extra = win_ansi_extras().find(c); extra != win_ansi_extras().end()) {
      out += extra->second;
    } else {
      out += '?';
    }
  }
  return out;
}

TextSheets::TextSheets(QPDF& pdf, PageSize size) : pdf_(pdf), size_(size) {
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/Regular", standard_font(pdf, "/Courier"));
  fonts.replaceKey("/Bold", standard_font(pdf, "/Courier-Bold"));
  resources_ = QPDFObjectHandle::newDictionary();
  resources_.replaceKey("/Font", fonts);
  resources_ = pdf.makeIndirectObject(resources_);
}

void TextSheets::embed_fonts() {
  // These handles refer to the objects the pages already use, so no page has to be touched.
  QPDFObjectHandle fonts = resources_.getKey("/Font");
  embed_truetype_font(pdf_, fonts.getKey("/Regular"), kEmbeddedRegular, "LiberationMono");
  embed_truetype_font(pdf_, fonts.getKey("/Bold"), kEmbeddedBold, "LiberationMono-Bold");
}

QPDFObjectHandle TextSheets::make(const std::string& title, const std::vector<std::string>& lines) {
  const double text_width = std::max(kLeastTextWidth, size_.width - 2 * kMargin);
  const std::string title_bytes = to_win_ansi(title);
  // A long title is set smaller, so that it fits between the margins.
  const double fitting = text_width / (kGlyphWidth * static_cast<double>(std::max<std::size_t>(title_bytes.size(), 1)));
  // A 13-character title needs 280.8 points at size 36 and keeps it; a 40-character one on a
  // 612-point page gets 468 / (0.6 * 40) = 19.5. Counting an empty title as one character avoids a
  // division by zero.
  const double title_size = std::min(kTitleSize, fitting);
  double y = size_.height * 2 / 3;
  std::string content = centred_text(size_.width, "Bold", title_size, y, title_bytes);
  y -= title_size + kLineSize;

  // 468 points of text width give 468 / 7.2 = 65 characters to a line; the least text width, 72,
  // still gives 10.
  const auto width = static_cast<std::size_t>(text_width / (kGlyphWidth * kLineSize));
  std::vector<std::string> set;
  for (const std::string& line : lines) {
    for (std::string& piece : wrapped(to_win_ansi(line), width)) set.push_back(std::move(piece));
  }
  if (set.size() > kMaxLines) {
    set.resize(kMaxLines);
    // The mark takes the place of the 24th line, so a text of 25 lines shows its first 23.
    set.back() = "...";
  }
  for (const std::string& line : set) {
    content += centred_text(size_.width, "Regular", kLineSize, y, line);
    y -= kLineSize + kLineGap;
  }

  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, size_.width, size_.height)));
  page.replaceKey("/Resources", resources_);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf_, content));
  return pdf_.makeIndirectObject(page);
}

void embed_sheet_fonts(TextSheets& sheets) {
  try {
    // Only OfficeError is caught, which is enough for the embedding itself: embed_truetype_font
    // turns the standard exceptions raised in it into that type.
    sheets.embed_fonts();
  } catch (const OfficeError& error) {
    trace(std::string("  ") + error.what());
  }
}

}  // namespace parvello::office

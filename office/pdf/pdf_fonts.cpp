/*
 * Gathers the fonts that pages use without embedding them. note() puts each dictionary under /Font
 * to is_embedded() and lists those that fail under the name font_name() gives. seen_ and names_
 * last across calls, so one object serves a whole file, and first_page is the first only when
 * pages are passed in rising order.
 */
#include "office/pdf/pdf_fonts.h"

#include <qpdf/QPDFObjectHandle.hh>

namespace parvello::office {

namespace {

// The fonts a PDF may use without embedding them, as viewers have them.
bool is_standard_font(const std::string& name) {
  static const std::set<std::string> kStandard = {
      "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
      "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
      "Symbol", "ZapfDingbats"};
  return kStandard.count(name) > 0;
}

// A subset's name is six capitals and "+" before the font's:
// "ABCDEF+Garamond" is a subset of "Garamond".
constexpr std::size_t kSubsetTagLength = 6;

std::string font_name(QPDFObjectHandle font) {
  QPDFObjectHandle base = font.getKey("/BaseFont");
  std::string name = base.isName() ? base.getName().substr(1) : "(unnamed)";
  const std::size_t plus = name.find('+');
  if (plus == kSubsetTagLength) name = name.substr(plus + 1);
  return name;
}

bool is_embedded(QPDFObjectHandle font) {
  if (font.getKey("/Subtype").isNameAndEquals("/Type3")) return true;
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1) return false;
    // The descriptor of a composite font belongs to its descendant, so the checks below look
    // there.
    font = descendants.getArrayItem(0);
  }
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return false;
  return descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3");
}

}  // namespace

void UnembeddedFonts::note(QPDFObjectHandle resources, int page) {
  if (!resources.isDictionary()) return;
  QPDFObjectHandle fonts = resources.getKey("/Font");
  if (!fonts.isDictionary()) return;
  for (auto [key, font] : fonts.ditems()) {
    if (!font.isDictionary()) continue;
    // A direct font has no object number to remember, so it is judged at each use and names_ alone
    // keeps it from being listed twice.
    if (font.isIndirect() && !seen_.insert(font.getObjGen()).second) continue;
    if (is_embedded(font)) continue;
    const std::string name = font_name(font);
    // Names are noted only after the embedding test, so an embedded font does not hide an
    // unembedded one of the same name.
    if (!names_.insert(name).second) continue;
    found.push_back({name, page, is_standard_font(name)});
  }
}

}  // namespace parvello::office

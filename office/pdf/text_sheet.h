// Pages of text added to an assembled PDF (a filing's slip sheets and the
// sheets that stand for exhibits left out). Internal to office/pdf.
//
// The text is set in Courier, whose glyphs are all 600/1000 of an em wide, so
// a line is centred and a long file name wrapped without font metrics; the
// fonts are the standard ones every viewer has, nothing is embedded, unless
// the file is to be PDF/A: then Liberation Mono, Courier's metric twin, is
// embedded in their place (embed_fonts). Text is written in the WinAnsi
// encoding: a character it lacks shows as "?".
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "office/pdf/pdf_assembly.h"

namespace parvello::office {

class TextSheets {
 public:
  TextSheets(QPDF& pdf, PageSize size);

  // A new page object (not yet in the page tree): `title` large and centred
  // a third of the way down, each of `lines` centred below it, wrapped.
  QPDFObjectHandle make(const std::string& title, const std::vector<std::string>& lines);
  // Embeds the fonts of every sheet, made or to be made; throws OfficeError
  // when a font file cannot be read, the sheets' fonts then staying as
  // they were.
  void embed_fonts();

 private:
  QPDF& pdf_;
  PageSize size_;
  QPDFObjectHandle resources_;
};

// UTF-8 text in the WinAnsi encoding, "?" for what it cannot show.
std::string to_win_ansi(const std::string& utf8);

// The sheets' fonts embedded, as PDF/A wants; when a font file cannot be
// read (it is traced), the fonts stay as they were, and PDF/A's check of
// the fonts names them.
void embed_sheet_fonts(TextSheets& sheets);

}  // namespace parvello::office

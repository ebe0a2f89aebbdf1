// The fonts of a PDF's pages that are not embedded, which a court's reader
// may not have (and PDF/A forbids): preflight lists them (pdf_facts.h), and
// a PDF/A filing names them (pdfa.h).
//
// A font is embedded when its descriptor (a composite font's descendant's)
// holds a font file; a Type 3 font draws its own glyphs and counts as
// embedded. Each font is judged once, and named once.
//
//   UnembeddedFonts::note(resources, page)  notes the fonts of a resource
//       dictionary used on `page` (from 1); anything that is not a font
//       dictionary is passed over. Internal to office/pdf: QPDF types.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <set>
#include <string>
#include <vector>

class QPDFObjectHandle;

namespace parvello::office {

struct PdfFont {
  std::string name;  // its /BaseFont without a subset prefix: "Helvetica"
  int first_page = 0;  // the first page using it, from 1
  bool standard = false;  // one of the 14 fonts every viewer has
};

class UnembeddedFonts {
 public:
  void note(QPDFObjectHandle resources, int page);

  std::vector<PdfFont> found;  // in the order first met

 private:
  std::set<QPDFObjGen> seen_;
  std::set<std::string> names_;
};

}  // namespace parvello::office

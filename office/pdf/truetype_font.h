// A TrueType font file embedded whole in a PDF, as a simple font in the
// WinAnsi encoding: what a PDF/A file's own sheets are set in, since PDF/A
// wants every font embedded. Internal to office/pdf.
//
// The font is read for what its descriptor says (the em, the bounding box,
// ascent, descent, cap height) and its advance width, which is taken for
// every character: it serves monospaced fonts only.
//
//   embed_truetype_font(font, file, name)  rewrites the font dictionary
//       `font` in place; throws OfficeError ("Could not embed the font
//       <file>: ...") when the file cannot be read or is not a TrueType
//       font, leaving `font` as it was
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace parvello::office {

void embed_truetype_font(QPDF& pdf, QPDFObjectHandle font, const std::string& file, const std::string& name);

}  // namespace parvello::office

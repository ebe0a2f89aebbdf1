// PDF/A-2b: a PDF marked for long-term archiving, as some courts require,
// made so from the object model just before it is written, by any writer
// of office/pdf (the filing, its volumes). Internal to office/pdf: QPDF
// types.
//
// What is ensured:
//   - XMP metadata identifying the file as PDF/A-2b (pdfaid:part 2,
//     pdfaid:conformance B), uncompressed, and an Info dictionary that says
//     the same: the title given, the author, subject, keywords and creator
//     kept, Parvello as producer, created and modified now; other Info keys
//     are dropped, since the metadata would have to describe them;
//   - one output intent, /GTS_PDFA1 with the sRGB profile (srgb_profile.h);
//   - every annotation printed, none hidden, invisible or unviewable;
//   - no interpolated images and no transfer functions;
//   - with pdfa_writer_options: no encryption, LZW streams re-compressed
//     with Flate, and a trailer /ID (QPDF always writes one).
// Active content, which PDF/A forbids too (JavaScript, launch actions,
// additional actions, embedded files), is removed by active_content.h
// before.
//
// What is not ensured, since it cannot be mended here: fonts that are not
// embedded (returned, for the writer to name), CMYK colour without a CMYK
// output intent, transparency and annotations without appearances in the
// pages taken in, and what the file's own content streams say.
//
//   mark_pdfa_2b(pdf, title)  the fonts not embedded, each with the first
//                             page using it (from 1); nothing else can fail
//                             but QPDF itself (std::exception)
//   pdfa_writer_options(writer)  the writer's settings for a PDF/A file
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "office/pdf/pdf_fonts.h"

namespace parvello::office {

std::vector<PdfFont> mark_pdfa_2b(QPDF& pdf, const std::string& title);

void pdfa_writer_options(QPDFWriter& writer);

}  // namespace parvello::office

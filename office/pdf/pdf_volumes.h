// A whole PDF written as several files, its volumes. Internal to office/pdf.
//
// Each volume is a new document that takes a run of the whole's pages with
// what they use (a font shared by pages of two volumes is in both), after a
// cover sheet when it has one. A volume has its own
// page labels and bookmarks. A link to a page of the same volume stays a
// link to that page; a link to a page of another volume becomes a link to
// that volume's file and page, named relative to it (the volumes lie in
// one folder). Named destinations are not carried into the volumes: every
// link is first given the destination it names.
//
// What a volume will weigh is known before it is written from the objects
// its pages use (page_costs); the page tree, links to other pages and the
// page an annotation sits on are not followed, so each page counts only
// what it shows. A page copied from another PDF is best weighed by its
// original: QPDF's copy of a stream has lost its /Length, and counting its
// data means reading it.
//
// A volume is written from the whole itself, which for the while holds
// only the volume's pages (the others are null) under a catalog of its own:
// the writer writes what the trailer reaches, and no page is copied.
#pragma once

#include <qpdf/QPDF.hh>
#include <vector>

#include "core/env.h"
#include "office/pdf/pdf_assembly.h"

namespace parvello::office {

// The objects each page uses, with what each adds to a file. Objects of
// different PDFs are different objects.
std::vector<std::vector<PdfObjectCost>> page_costs(const std::vector<QPDFObjectHandle>& pages);

// Writes each volume of `whole`, whose /PageLabels must be those of the
// whole; `sheet_size` is the covers' size. With `pdfa`, each volume is
// written as PDF/A-2b (pdfa.h), the covers' fonts embedded. The facts of
// each volume are read from it as written. Changes the links of `whole`.
// Throws OfficeError naming the file that could not be written or read.
WrittenVolumes write_pdf_volumes(Env& env, QPDF& whole, PageSize sheet_size, const std::vector<PdfVolume>& volumes,
                                 bool pdfa, ImageText image_text);

}  // namespace parvello::office

// Readers of a PDF already open in QPDF, for a module that reads several
// things of one file and parses it once. Internal to office/pdf; each
// public reader (read_pdf_links, read_pdf_active_content, read_page_labels)
// opens its file and calls one of these.
//
// Each throws OfficeError naming `path` when QPDF had to drop an object on
// the way (so something may be missing).
#pragma once

#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "office/pdf/active_content.h"
#include "office/pdf/pdf_facts.h"
#include "office/pdf/pdf_link_list.h"

namespace parvello::office {

PdfLinkList links_of(QPDF& pdf, const std::string& path);
std::vector<ActiveContent> active_content_of(QPDF& pdf, const std::string& path);
// One label per page as a viewer shows it; "" for each when it has none.
std::vector<std::string> page_labels_of(QPDF& pdf);
// The facts of the file just written at `path` from `pdf`, the document it
// was written from (not encrypted: our writers drop encryption), without
// parsing it again; only the text of image pages is read from the file.
PdfFacts facts_of_written(QPDF& pdf, const std::string& path, ImageText image_text);

}  // namespace parvello::office

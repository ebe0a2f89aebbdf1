// Removing a PDF's active content (see active_content.h). Internal to
// office/pdf.
//
// A link that runs anything but going somewhere loses its annotation; any
// other annotation or form field loses the action, its additional actions
// and its chain of further actions, and keeps its appearance; an attached
// file's annotation goes. What is removed is reported as read_pdf_active_content
// would report it.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

#include "office/pdf/active_content.h"

namespace parvello::office {

// From one annotation, adding what it removed to `removed`; returns
// whether the annotation stays. `page_number` (from 1) is what the report
// says.
bool remove_annotation_active_content(QPDFObjectHandle annotation, int page_number,
                                      std::vector<ActiveContent>& removed);

// From one page: its own actions and its annotations'.
std::vector<ActiveContent> remove_page_active_content(QPDFObjectHandle page, int page_number);

// From the document's catalog: what runs on opening, document actions,
// document JavaScript and embedded files.
std::vector<ActiveContent> remove_document_active_content(QPDF& pdf);

}  // namespace parvello::office

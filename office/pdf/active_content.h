// Active content of a PDF: what a reader runs by itself or on a click,
// instead of showing a page or going to one. Courts refuse it in a filing,
// and it can do harm on the machine of whoever opens the file.
//
// Found here:
//   - in the document: an action run when the file opens (/OpenAction)
//     other than going to a page, document actions (/AA), document-level
//     JavaScript (/Names /JavaScript), embedded files (/Names /EmbeddedFiles);
//   - on each page: page actions (/AA), annotations' additional actions
//     (/AA), links that run anything but going to a page, a web address,
//     another PDF or a viewer command (JavaScript, Launch, SubmitForm, ...),
//     form fields' actions (a widget's /A, a field's /AA), chains of further
//     actions (/Next), attached files.
//
//   read_pdf_active_content(path)
//     Result: every piece found, the document's first, then page by page;
//     corrupt when the file cannot be read.
#pragma once

#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office {

struct ActiveContent {
  int page = 0;      // the page it is on, from 1; 0 for the document itself
  std::string what;  // "a link that runs JavaScript"
};

Result<std::vector<ActiveContent>> read_pdf_active_content(const std::string& path);

}  // namespace parvello::office

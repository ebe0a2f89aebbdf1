// Searchable text for the pages of a PDF that show an image but hold no
// text (a scan), by OCRmyPDF and Tesseract (Debian packages ocrmypdf and
// tesseract-ocr-eng), before the PDF goes into a filing.
//
// OCRmyPDF runs as `ocrmypdf --skip-text --output-type pdf --optimize 0 -l
// eng --quiet`: pages that already hold text are copied as they are, and
// only the others are read, each getting an invisible text layer over its
// image; images are not recompressed and nothing else is converted. Its
// work files go into the job's folder (TMPDIR), so that they go with it
// even when OCRmyPDF is killed. It runs as LibreOffice does
// (kept_process.h): in a process group of its own that ends with our
// process, with a time limit, its output quoted in the message when it
// fails.
//
// Entry points:
//   check_ocr_tools()  not_found "OCR needs ocrmypdf and tesseract-ocr
//                      (Debian packages ocrmypdf, tesseract-ocr-eng): ..."
//                      when either program is not on the PATH
//   add_text_layer(job)  Result: the path of the PDF written in the job's
//                      folder, which goes with the folder; not_found as
//                      above; failed "ocrmypdf exited with status 6
//                      (ocrmypdf said: ...)", "ocrmypdf did not finish
//                      within 120 seconds", "ocrmypdf was ended by signal
//                      9"; io_error when its log cannot be made
#pragma once

#include <chrono>
#include <string>

#include "core/status.h"

namespace parvello::office {

struct OcrJob {
  std::string input;   // a PDF; absolute
  std::string folder;  // a private folder for the result and OCRmyPDF's log
  std::chrono::seconds time_limit{120};
};

Status check_ocr_tools();

Result<std::string> add_text_layer(const OcrJob& job);

}  // namespace parvello::office

// LibreOffice: the converter behind .doc/.xls input, PDF export and the
// filing PDF's exhibits that are not PDFs.
//
// A conversion goes to the warm converter (warm_converter.h): one
// LibreOffice kept running for the whole process, with a private profile,
// driven by our helper program parvello-convert, so that only the first
// conversion pays for LibreOffice's start. When that route is unavailable
// (the helper or LibreOffice's UNO runtime is not installed, or LibreOffice
// cannot be started listening), the conversion runs the one-shot way
// (one_shot.h): `soffice --headless --convert-to` with a profile of its
// own. The trace says which route ran. Either way LibreOffice never touches,
// or waits on, the user's own LibreOffice, runs in a process group of its
// own that ends with our process, and has a time limit per conversion.
//
// Entry points:
//   convert_with_libreoffice(conversion)  the path of the file written; throws
//       OfficeError ("LibreOffice could not convert <file>: <reason>") when
//       LibreOffice is missing, fails or writes nothing, and
//       TimeLimitExceeded when it does not finish in time
//   warm_up_converter()                   starts the warm converter ahead of
//       the first conversion; returns at once and never fails (a converter
//       that cannot start is simply not there when a conversion comes)
#pragma once

#include <chrono>
#include <string>

#include "office/files/office_error.h"

namespace parvello::office {

struct Conversion {
  std::string input;       // the file to convert
  std::string output_dir;  // an existing folder for the result
  std::string target;      // what --convert-to takes: "pdf:writer_pdf_Export", "docx", "xlsx", ...
  std::chrono::seconds time_limit{120};
};

// The conversion ran out of its time limit. Trying the same conversion
// another way would only wait as long again.
class TimeLimitExceeded : public OfficeError {
 public:
  using OfficeError::OfficeError;
};

std::string convert_with_libreoffice(const Conversion& conversion);

void warm_up_converter();

}  // namespace parvello::office

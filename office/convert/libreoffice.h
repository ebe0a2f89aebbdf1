// LibreOffice headless: the converter behind .doc/.xls input and PDF export.
//
// Each conversion runs `soffice --headless --convert-to` in a child process
// with a private profile folder (so it never touches, or waits on, the user's
// own LibreOffice) and a time limit. soffice and everything it starts run in
// a process group of their own under a small keeper process, which ends the
// whole group when the conversion is over, times out, or our process dies
// (killed or crashed), so that no LibreOffice is left running.
//
// What soffice prints goes to the trace; the message of a failed conversion
// quotes only the lines that say why (not its Java launcher warnings), with
// control characters and terminal escapes removed.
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

// Runs the conversion and returns the path of the file written. Throws
// OfficeError ("LibreOffice could not convert <file>: <reason>") when
// LibreOffice is missing, fails or writes nothing, and TimeLimitExceeded
// when it does not finish in time.
std::string convert_with_libreoffice(const Conversion& conversion);

}  // namespace parvello::office

// LibreOffice headless: the converter behind .doc/.xls input and PDF export.
//
// Each conversion runs `soffice --headless --convert-to` in a child process
// with a private profile folder (so it never touches, or waits on, the user's
// own LibreOffice), a time limit, and its error output captured for the
// message of a failed conversion.
#pragma once

#include <chrono>
#include <string>

namespace parvello::office {

struct Conversion {
  std::string input;       // the file to convert
  std::string output_dir;  // an existing folder for the result
  std::string target;      // what --convert-to takes: "pdf:writer_pdf_Export", "docx", "xlsx", ...
  std::chrono::seconds time_limit{120};
};

// Runs the conversion and returns the path of the file written. Throws
// OfficeError ("LibreOffice could not convert <file>: <reason>") when
// LibreOffice is missing, fails, times out or writes nothing.
std::string convert_with_libreoffice(const Conversion& conversion);

}  // namespace parvello::office

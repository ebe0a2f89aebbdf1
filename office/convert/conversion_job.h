// One conversion as each route runs it: the checked request, the words of
// its failure, and the delivery of its result.
//
// Entry points (each throws ConversionFailure, whose reason follows
// "LibreOffice could not convert <file>: "):
//   find_on_path(program)     the program as found on the PATH; "" when it is not there
//   find_soffice()            soffice as found on the PATH; "" when there is none
//   prepare_job(conversion)   checks the input, the output folder and soffice
//   deliver(job, written, output)
//                             moves the file LibreOffice wrote to the job's
//                             destination; "soffice wrote no pdf file" when
//                             it wrote nothing
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "office/convert/libreoffice.h"

namespace parvello::office {

class ConversionFailure {
 public:
  explicit ConversionFailure(std::string reason, bool timed_out = false)
      : reason(std::move(reason)), timed_out(timed_out) {}
  std::string reason;
  bool timed_out;
};

struct ConversionJob {
  std::string soffice;                // the program, as found on the PATH
  std::filesystem::path input;        // absolute
  std::string target;                 // as --convert-to takes it
  std::string extension;              // of the result: "pdf" for "pdf:writer_pdf_Export"
  std::filesystem::path destination;  // absolute: the output folder and the input's stem
  std::chrono::seconds time_limit;

  // The name LibreOffice gives the result: the input's stem and the extension.
  std::string result_name() const { return destination.filename().string(); }
};

std::string find_on_path(const std::string& program);
std::string find_soffice();

ConversionJob prepare_job(const Conversion& conversion);

// `output` is what LibreOffice said, quoted in the message when it wrote nothing.
void deliver(const ConversionJob& job, const std::filesystem::path& written, const std::string& output);

// "... (soffice said: ...)" when LibreOffice said anything.
std::string with_output(std::string reason, const std::string& output);

}  // namespace parvello::office

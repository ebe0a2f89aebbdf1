/*
 * Checks a conversion request before LibreOffice runs and moves the result into place afterwards.
 * prepare_job makes the paths absolute, so that later steps do not depend on the working folder,
 * and fixes the destination. deliver then takes that same job and the file that was written.
 */
#include "office/convert/conversion_job.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "office/files/atomic_file.h"

namespace fs = std::filesystem;

namespace parvello::office {

std::string find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // A shell reads an empty entry as the current folder; here it is passed over.
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + program;
    // A folder can pass the X_OK test too, so the candidate must also be a regular file.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
  }
  return "";
}

std::string find_soffice() { return find_on_path("soffice"); }

namespace {

// The extension of the file that --convert-to writes: "pdf" for "pdf:writer_pdf_Export".
std::string extension_of_target(const std::string& target) { return target.substr(0, target.find(':')); }

}  // namespace

ConversionJob prepare_job(const Conversion& conversion) {
  std::error_code ec;
  if (!fs::is_regular_file(conversion.input, ec)) throw ConversionFailure("the file does not exist");
  if (!fs::is_directory(conversion.output_dir, ec)) {
    throw ConversionFailure("the output folder does not exist: " + conversion.output_dir);
  }
  ConversionJob job;
  job.soffice = find_soffice();
  if (job.soffice.empty()) throw ConversionFailure("LibreOffice (soffice) is not installed or not on the PATH");

  // An absolute input path cannot be mistaken for an option by soffice.
  job.input = fs::absolute(conversion.input);
  job.target = conversion.target;
  job.extension = extension_of_target(conversion.target);
  // Only the last extension is replaced: "report.v2.docx" with "pdf:writer_pdf_Export" gives
  // "report.v2.pdf".
  job.destination = fs::absolute(fs::path(conversion.output_dir) / (job.input.stem().string() + "." + job.extension));
  // This compares the files, not their names, so a link to the input is caught as well. A
  // destination that does not exist yet gives false.
  if (fs::equivalent(job.destination, job.input, ec)) {
    throw ConversionFailure("the result would replace the file itself");
  }
  job.time_limit = conversion.time_limit;
  return job;
}

void deliver(const ConversionJob& job, const fs::path& written, const std::string& output) {
  std::error_code ec;
  if (!fs::is_regular_file(written, ec) || fs::file_size(written, ec) == 0) {
    throw ConversionFailure(with_output("soffice wrote no " + job.extension + " file", output));
  }
  const Status moved = move_file(written.string(), job.destination.string());
  if (!moved.ok()) throw ConversionFailure(moved.message());
}

std::string with_output(std::string reason, const std::string& output) {
  if (!output.empty()) reason += " (soffice said: " + output + ")";
  return reason;
}

}  // namespace parvello::office

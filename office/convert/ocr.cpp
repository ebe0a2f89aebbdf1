/*
 * Runs ocrmypdf over one PDF and turns each way the run can end into a Status or the path of the
 * result. The tools are looked up anew for each job, before anything is written. The run's output
 * goes to a log in the job's folder, which is read back once so that the failures after it can
 * quote it.
 */
#include "office/convert/ocr.h"

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "office/convert/conversion_job.h"
#include "office/convert/kept_process.h"
#include "office/convert/soffice_output.h"

namespace parvello::office {

namespace {

// Sets the environment of the program it runs.
constexpr const char* kEnv = "/usr/bin/env";
constexpr const char* kMissingTools =
    "OCR needs ocrmypdf and tesseract-ocr (Debian packages ocrmypdf, tesseract-ocr-eng)";

// The programs OCR runs, as found on the PATH.
struct OcrTools {
  std::string ocrmypdf;
  // Only looked up, so that a missing tesseract is reported before the run; its path is not passed
  // to ocrmypdf.
  std::string tesseract;
};

Result<OcrTools> find_tools() {
  OcrTools tools{find_on_path("ocrmypdf"), find_on_path("tesseract")};
  std::string missing;
  if (tools.ocrmypdf.empty()) missing = "ocrmypdf";
  // With both missing, the message names "ocrmypdf and tesseract"; with one missing, just that
  // one.
  if (tools.tesseract.empty()) missing += std::string(missing.empty() ? "" : " and ") + "tesseract";
  if (missing.empty()) return tools;
  return Status::not_found(std::string(kMissingTools) + ": " + missing + " not found on the PATH");
}

// "... (ocrmypdf said: ...)" when it said anything.
std::string with_said(std::string reason, const std::string& output) {
  if (!output.empty()) reason += " (ocrmypdf said: " + output + ")";
  return reason;
}

}  // namespace

Status check_ocr_tools() { return find_tools().status(); }

Result<std::string> add_text_layer(const OcrJob& job) {
  Result<OcrTools> tools = find_tools();
  if (!tools.ok()) return tools.status();
  const std::string output = job.folder + "/searchable.pdf";
  const std::string log = job.folder + "/ocrmypdf.log";
  // The paths are absolute, so neither can be taken for an option.
  Result<std::optional<int>> status =
      run_logged({kEnv, "TMPDIR=" + job.folder, tools->ocrmypdf, "--skip-text", "--output-type", "pdf", "--optimize",
                  "0", "-l", "eng", "--quiet", job.input, output},
                 log, job.folder, job.time_limit);
  if (!status.ok()) return status.status();
  const std::string said = quoted_output(log, 0, "ocrmypdf");
  // Two layers: a failed Result means the program never started, while an empty optional inside a
  // good one means the time limit came first.
  if (!*status) {
    const std::string seconds = std::to_string(job.time_limit.count());
    return Status::failed(with_said("ocrmypdf did not finish within " + seconds + " seconds", said));
  }
  if (WIFSIGNALED(**status)) {
    return Status::failed(with_said("ocrmypdf was ended by signal " + std::to_string(WTERMSIG(**status)), said));
  }
  // The program started is env, so an ocrmypdf that env cannot run ends up here, as env's own exit
  // status 126 or 127, and not as a failed start.
  if (WEXITSTATUS(**status) != 0) {
    return Status::failed(with_said("ocrmypdf exited with status " + std::to_string(WEXITSTATUS(**status)), said));
  }
  if (::access(output.c_str(), R_OK) != 0) return Status::failed(with_said("ocrmypdf wrote no PDF", said));
  return output;
}

}  // namespace parvello::office

/*
 * Converts one document with a soffice started just for it, inside a private folder that holds its
 * profile, log and output. The exit status is judged first, and only a run that exited with 0 has
 * its result handed to deliver. The folder must last until deliver returns, since the result lies
 * in it.
 */
#include "office/convert/one_shot.h"

#include <sys/wait.h>

#include "core/text.h"
#include "office/convert/kept_process.h"
#include "office/convert/soffice_output.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// "file://" URL of an absolute path, as -env:UserInstallation wants it.
std::string file_url(const std::string& path) { return "file://" + percent_encode(path, "/"); }

}  // namespace

void convert_once(const ConversionJob& job) {
  Result<PrivateFolder> work = system_env().make_private_folder("soffice");
  if (!work.ok()) throw ConversionFailure(work.status().message());
  const fs::path profile = fs::path(work->path()) / "profile";
  const fs::path out_dir = fs::path(work->path()) / "out";
  const std::string log = work->file("soffice.log");
  // Only the output folder is made here; the profile is just a path passed to soffice. A failure
  // throws filesystem_error, which convert_with_libreoffice turns into an OfficeError.
  fs::create_directory(out_dir);

  const Result<std::optional<int>> ran =
      run_logged({job.soffice, "--headless", "--norestore", "--nologo", "--nolockcheck",
                  "-env:UserInstallation=" + file_url(profile.string()), "--convert-to", job.target, "--outdir",
                  out_dir.string(), job.input.string()},
                 log, work->path(), job.time_limit);
  if (!ran.ok()) throw ConversionFailure(ran.status().message());
  const std::optional<int> status = *ran;
  const std::string output = quoted_output(log);
  // The true below marks the failure as timed out, which the caller needs to throw
  // TimeLimitExceeded.
  if (!status) {
    throw ConversionFailure(
        with_output("soffice did not finish within " + std::to_string(job.time_limit.count()) + " seconds", output),
        true);
  }
  if (WIFSIGNALED(*status)) {
    throw ConversionFailure(with_output("soffice was ended by signal " + std::to_string(WTERMSIG(*status)), output));
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) != 0) {
    throw ConversionFailure(with_output("soffice exited with status " + std::to_string(WEXITSTATUS(*status)), output));
  }
  deliver(job, out_dir / job.result_name(), output);
}

}  // namespace parvello::office

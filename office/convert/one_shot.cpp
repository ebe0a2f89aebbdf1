#include "office/convert/one_shot.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "office/convert/kept_process.h"
#include "office/convert/soffice_output.h"
#include "office/files/new_file.h"
#include "office/files/private_folder.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// "file://" URL of an absolute path, as -env:UserInstallation wants it.
std::string file_url(const std::string& path) { return "file://" + percent_encode(path, "/"); }

// Runs soffice with its output in `log_path` until it ends or the time
// limit comes; what is left of it then is killed. Its wait status, or
// nothing when it ran out of time.
std::optional<int> run_soffice(const std::vector<std::string>& argv, const std::string& log_path,
                               PrivateFolder& work, std::chrono::seconds time_limit) {
  Result<NewFile> log = NewFile::create(log_path, 0600);
  if (!log.ok()) throw ConversionFailure("could not create a log file: " + log.status().message());
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) throw ConversionFailure("could not prepare the child process: " + std::string(std::strerror(errno)));
  Result<KeptProcess> soffice = KeptProcess::start(argv, {null_fd, log->fd(), log->fd()});
  ::close(null_fd);
  if (!soffice.ok()) throw ConversionFailure(soffice.status().message());
  set_private_folder_group(work.path(), soffice->group());
  const std::optional<int> status = soffice->wait_until(std::chrono::steady_clock::now() + time_limit);
  soffice->end();
  return status;
}

}  // namespace

void convert_once(const ConversionJob& job) {
  Result<PrivateFolder> work = system_env().make_private_folder("soffice");
  if (!work.ok()) throw ConversionFailure(work.status().message());
  const fs::path profile = fs::path(work->path()) / "profile";
  const fs::path out_dir = fs::path(work->path()) / "out";
  const std::string log = work->file("soffice.log");
  fs::create_directory(out_dir);

  const std::optional<int> status =
      run_soffice({job.soffice, "--headless", "--norestore", "--nologo", "--nolockcheck",
                   "-env:UserInstallation=" + file_url(profile.string()), "--convert-to", job.target, "--outdir",
                   out_dir.string(), job.input.string()},
                  log, *work, job.time_limit);
  const std::string output = quoted_output(log);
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

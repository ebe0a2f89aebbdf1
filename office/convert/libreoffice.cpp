#include "office/convert/libreoffice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/text.h"
#include "core/trace.h"
#include "office/files/atomic_file.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// The longest piece of LibreOffice's own output quoted in an error message.
constexpr std::size_t kMaxQuotedOutput = 2000;
// How often the wait for soffice looks whether it has finished.
constexpr std::chrono::milliseconds kPollInterval{20};
// What the kernel sends the keeper when our process dies. The keeper waits
// for it (and for soffice's end) with the signal blocked, never by a handler.
constexpr int kParentDeathSignal = SIGTERM;

class ConversionFailure {
 public:
  explicit ConversionFailure(std::string reason, bool timed_out = false)
      : reason(std::move(reason)), timed_out(timed_out) {}
  std::string reason;
  bool timed_out;
};

// soffice as found on the PATH, or "" when it is not installed.
std::string find_soffice() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/soffice";
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
  }
  return "";
}

// "file://" URL of an absolute path, as -env:UserInstallation wants it.
std::string file_url(const std::string& path) { return "file://" + percent_encode(path, "/"); }

struct ChildResult {
  bool timed_out = false;
  int status = 0;  // as waitpid gives it
};

// What a child process needs, opened before the fork.
struct ChildFiles {
  int null_fd = -1;        // standard input
  int log_fd = -1;         // standard output and error
  int exec_error_fd = -1;  // where a failed start writes its errno
};

// Ends the keeper the way soffice ended: with its exit status, or by its signal.
[[noreturn]] void end_like(int status) {
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// soffice itself, in the keeper's process group. It dies with the keeper.
[[noreturn]] void run_soffice(char* const* args, const ChildFiles& files, const sigset_t& mask) {
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::dup2(files.null_fd, STDIN_FILENO);
  ::dup2(files.log_fd, STDOUT_FILENO);
  ::dup2(files.log_fd, STDERR_FILENO);
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(args[0], args);
  const int error = errno;
  ssize_t ignored = ::write(files.exec_error_fd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// The keeper: heads a new process group, starts soffice in it, and waits for
// soffice to end (and then ends the same way) or for our process to die (and
// then kills the whole group, itself included). It runs between fork and
// _exit in a process that may have had other threads, so it makes only
// async-signal-safe calls.
[[noreturn]] void run_keeper(char* const* args, const ChildFiles& files, pid_t parent) {
  ::setpgid(0, 0);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &default_action, nullptr);
  ::sigaction(kParentDeathSignal, &default_action, nullptr);
  sigset_t awaited;
  ::sigemptyset(&awaited);
  ::sigaddset(&awaited, SIGCHLD);
  ::sigaddset(&awaited, kParentDeathSignal);
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &awaited, &previous);
  ::prctl(PR_SET_PDEATHSIG, kParentDeathSignal);
  if (::getppid() != parent) ::kill(0, SIGKILL);  // we died before the line above

  const pid_t soffice = ::fork();
  if (soffice == 0) run_soffice(args, files, previous);
  if (soffice < 0) {
    const int error = errno;
    ssize_t ignored = ::write(files.exec_error_fd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  ::close(files.exec_error_fd);
  for (;;) {
    const int signal = ::sigwaitinfo(&awaited, nullptr);
    if (signal == kParentDeathSignal) ::kill(0, SIGKILL);
    int status = 0;
    if (signal == SIGCHLD && ::waitpid(soffice, &status, WNOHANG) == soffice) end_like(status);
  }
}

// Opens the log, /dev/null and the pipe that reports a failed start, whose
// read end goes to `exec_error_read`.
ChildFiles open_child_files(const std::string& log_path, int& exec_error_read) {
  Result<NewFile> log = NewFile::create(log_path, 0600);
  if (!log.ok()) throw ConversionFailure("could not create a log file: " + log.status().message());
  ChildFiles files;
  files.log_fd = ::fcntl(log->fd(), F_DUPFD_CLOEXEC, 0);
  files.null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int exec_pipe[2] = {-1, -1};
  if (files.log_fd < 0 || files.null_fd < 0 || ::pipe2(exec_pipe, O_CLOEXEC) != 0) {
    const std::string error = std::strerror(errno);
    if (files.log_fd >= 0) ::close(files.log_fd);
    if (files.null_fd >= 0) ::close(files.null_fd);
    throw ConversionFailure("could not prepare the child process: " + error);
  }
  exec_error_read = exec_pipe[0];
  files.exec_error_fd = exec_pipe[1];
  return files;
}

// Waits for the keeper until the time limit; then kills its whole group.
ChildResult wait_for(pid_t keeper, std::chrono::seconds time_limit) {
  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  for (;;) {
    const pid_t done = ::waitpid(keeper, &result.status, WNOHANG);
    if (done == keeper || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      ::kill(-keeper, SIGKILL);
      while (::waitpid(keeper, &result.status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // Whatever soffice left running in the group goes with it.
  ::kill(-keeper, SIGKILL);
  return result;
}

// Runs `argv` (argv[0] an executable path) under a keeper process, with
// standard input from /dev/null and both output streams into `log_path`.
// No shell is involved.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& log_path,
                      std::chrono::seconds time_limit) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int exec_error_read = -1;
  const ChildFiles files = open_child_files(log_path, exec_error_read);
  const pid_t parent = ::getpid();
  const pid_t keeper = ::fork();
  if (keeper == 0) run_keeper(args.data(), files, parent);
  const int fork_error = errno;
  ::close(files.log_fd);
  ::close(files.null_fd);
  ::close(files.exec_error_fd);
  if (keeper < 0) {
    ::close(exec_error_read);
    throw ConversionFailure("could not start soffice: " + std::string(std::strerror(fork_error)));
  }
  // Set the group from this side as well, so a kill cannot race the keeper's setpgid.
  ::setpgid(keeper, keeper);

  // The pipe closes when soffice has started; an errno comes through it when
  // it could not.
  int exec_error = 0;
  const ssize_t got = ::read(exec_error_read, &exec_error, sizeof exec_error);
  ::close(exec_error_read);
  ChildResult result = wait_for(keeper, time_limit);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    throw ConversionFailure("could not start soffice: " + std::string(std::strerror(exec_error)));
  }
  return result;
}

// LibreOffice's chatter, which says nothing about why a conversion failed:
// warnings (its Java launcher's above all) and the "convert a -> b using
// filter" line that it prints for every conversion.
bool is_chatter(std::string_view line) {
  return line.rfind("Warning:", 0) == 0 || line.find("javaldx") != std::string_view::npos ||
         line.rfind("convert ", 0) == 0;
}

// What soffice printed, line by line, with control characters and terminal
// escapes removed; empty lines left out.
std::vector<std::string> output_lines(const std::string& log_path) {
  std::ifstream in(log_path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::stringstream printable(printable_text(text));
  for (std::string line; std::getline(printable, line);) {
    line = trim(line);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Every line goes to the trace; the lines that are not chatter make the
// quote for an error message, the last kMaxQuotedOutput bytes of them.
std::string quoted_output(const std::string& log_path) {
  std::string quote;
  for (const std::string& line : output_lines(log_path)) {
    trace("  soffice: " + line);
    if (is_chatter(line)) continue;
    if (!quote.empty()) quote += "; ";
    quote += line;
  }
  if (quote.size() > kMaxQuotedOutput) {
    std::size_t from = quote.size() - kMaxQuotedOutput;
    while (from < quote.size() && (static_cast<unsigned char>(quote[from]) & 0xC0) == 0x80) ++from;
    quote = "..." + quote.substr(from);
  }
  return quote;
}

std::string with_output(std::string reason, const std::string& output) {
  if (!output.empty()) reason += " (soffice said: " + output + ")";
  return reason;
}

// The extension of the file that --convert-to writes: "pdf" for "pdf:writer_pdf_Export".
std::string extension_of_target(const std::string& target) {
  return target.substr(0, target.find(':'));
}

std::string convert(const Conversion& conversion) {
  std::error_code ec;
  if (!fs::is_regular_file(conversion.input, ec))
    throw ConversionFailure("the file does not exist");
  if (!fs::is_directory(conversion.output_dir, ec)) {
    throw ConversionFailure("the output folder does not exist: " + conversion.output_dir);
  }
  const std::string soffice = find_soffice();
  if (soffice.empty())
    throw ConversionFailure("LibreOffice (soffice) is not installed or not on the PATH");

  // An absolute input path cannot be mistaken for an option by soffice.
  const fs::path input = fs::absolute(conversion.input);
  const std::string extension = extension_of_target(conversion.target);
  const std::string result_name = input.stem().string() + "." + extension;
  const fs::path destination = fs::absolute(fs::path(conversion.output_dir) / result_name);
  if (fs::equivalent(destination, input, ec)) {
    throw ConversionFailure("the result would replace the file itself");
  }

  Result<PrivateFolder> work = system_env().make_private_folder("soffice");
  if (!work.ok()) throw ConversionFailure(work.status().message());
  const fs::path profile = fs::path(work->path()) / "profile";
  const fs::path out_dir = fs::path(work->path()) / "out";
  const std::string log = work->file("soffice.log");
  fs::create_directory(out_dir);

  ChildResult child =
      run_child({soffice, "--headless", "--norestore", "--nologo", "--nolockcheck",
                 "-env:UserInstallation=" + file_url(profile.string()), "--convert-to",
                 conversion.target, "--outdir", out_dir.string(), input.string()},
                log, conversion.time_limit);
  const std::string output = quoted_output(log);
  if (child.timed_out) {
    throw ConversionFailure(with_output("soffice did not finish within " +
                                            std::to_string(conversion.time_limit.count()) +
                                            " seconds",
                                        output),
                            true);
  }
  if (WIFSIGNALED(child.status)) {
    throw ConversionFailure(with_output(
        "soffice was ended by signal " + std::to_string(WTERMSIG(child.status)), output));
  }
  if (WIFEXITED(child.status) && WEXITSTATUS(child.status) != 0) {
    throw ConversionFailure(with_output(
        "soffice exited with status " + std::to_string(WEXITSTATUS(child.status)), output));
  }
  const fs::path result = out_dir / result_name;
  if (!fs::is_regular_file(result, ec) || fs::file_size(result, ec) == 0) {
    throw ConversionFailure(with_output("soffice wrote no " + extension + " file", output));
  }
  const Status moved = move_file(result.string(), destination.string());
  if (!moved.ok()) throw ConversionFailure(moved.message());
  return destination.string();
}

}  // namespace

std::string convert_with_libreoffice(const Conversion& conversion) {
  try {
    return convert(conversion);
  } catch (const ConversionFailure& failure) {
    const std::string message =
        printable_text("LibreOffice could not convert " + conversion.input + ": " + failure.reason);
    if (failure.timed_out) throw TimeLimitExceeded(message);
    throw OfficeError(message);
  } catch (const fs::filesystem_error& error) {
    throw OfficeError(printable_text("LibreOffice could not convert " + conversion.input + ": " + error.what()));
  }
}

}  // namespace parvello::office

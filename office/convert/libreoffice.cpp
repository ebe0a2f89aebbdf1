#include "office/convert/libreoffice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "office/files/office_error.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// The longest piece of LibreOffice's own output quoted in an error message.
constexpr std::size_t kMaxQuotedOutput = 2000;

class ConversionFailure {
 public:
  explicit ConversionFailure(std::string reason) : reason(std::move(reason)) {}
  std::string reason;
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

// A private folder in the temporary folder, removed with everything in it when
// the conversion is over: it holds LibreOffice's profile, its output and the
// log of what it printed. The process id in the name lets a test find leftovers.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern =
        (fs::temp_directory_path() / ("parvello-soffice-" + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw ConversionFailure("could not create a temporary folder: " +
                              std::string(std::strerror(errno)));
    }
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// "file://" URL of an absolute path, as -env:UserInstallation wants it.
std::string file_url(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

struct ChildResult {
  bool timed_out = false;
  int status = 0;  // as waitpid gives it
};

// Runs `argv` (argv[0] an executable path) in its own process group with
// standard input from /dev/null and both output streams into `log_path`.
// No shell is involved. On timeout the whole group is killed.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& log_path,
                      std::chrono::seconds time_limit) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log_fd < 0)
    throw ConversionFailure("could not create a log file: " + std::string(std::strerror(errno)));
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The child reports a failed exec through this pipe; a successful exec closes it.
  int exec_pipe[2];
  if (null_fd < 0 || ::pipe2(exec_pipe, O_CLOEXEC) != 0) {
    std::string error = std::strerror(errno);
    ::close(log_fd);
    if (null_fd >= 0) ::close(null_fd);
    throw ConversionFailure("could not prepare the child process: " + error);
  }

  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(log_fd, STDOUT_FILENO);
    ::dup2(log_fd, STDERR_FILENO);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(args[0], args.data());
    int error = errno;
    ssize_t ignored = ::write(exec_pipe[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  int fork_error = errno;
  ::close(log_fd);
  ::close(null_fd);
  ::close(exec_pipe[1]);
  if (pid < 0) {
    ::close(exec_pipe[0]);
    throw ConversionFailure("could not start soffice: " + std::string(std::strerror(fork_error)));
  }
  // Set the group from this side as well, so a kill cannot race the child's setpgid.
  ::setpgid(pid, pid);

  int exec_error = 0;
  ssize_t got = ::read(exec_pipe[0], &exec_error, sizeof exec_error);
  ::close(exec_pipe[0]);

  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  for (;;) {
    pid_t done = ::waitpid(pid, &result.status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Whatever soffice left running in its group goes with it.
  ::kill(-pid, SIGKILL);

  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    throw ConversionFailure("could not start soffice: " + std::string(std::strerror(exec_error)));
  }
  return result;
}

std::string quoted_output(const std::string& log_path) {
  std::ifstream in(log_path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  if (text.size() > kMaxQuotedOutput) text = "..." + text.substr(text.size() - kMaxQuotedOutput);
  return text;
}

std::string with_output(std::string reason, const std::string& output) {
  if (!output.empty()) reason += " (soffice said: " + output + ")";
  return reason;
}

// The extension of the file that --convert-to writes: "pdf" for "pdf:writer_pdf_Export".
std::string extension_of_target(const std::string& target) {
  return target.substr(0, target.find(':'));
}

// Moves the finished result into place without ever leaving a partial file
// at `target`: a rename when possible, else a copy beside it and a rename.
void move_into_place(const fs::path& result, const fs::path& target) {
  std::error_code ec;
  fs::rename(result, target, ec);
  if (!ec) return;
  std::random_device rd;
  fs::path temporary =
      target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(rd()));
  fs::copy_file(result, temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary);
    throw ConversionFailure("could not write " + target.string() + ": " + ec.message());
  }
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

  WorkFolder work;
  const fs::path profile = work.path() / "profile";
  const fs::path out_dir = work.path() / "out";
  const std::string log = (work.path() / "soffice.log").string();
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
                                        output));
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
  move_into_place(result, destination);
  return destination.string();
}

}  // namespace

std::string convert_with_libreoffice(const Conversion& conversion) {
  try {
    return convert(conversion);
  } catch (const ConversionFailure& failure) {
    throw OfficeError("LibreOffice could not convert " + conversion.input + ": " + failure.reason);
  } catch (const fs::filesystem_error& error) {
    throw OfficeError("LibreOffice could not convert " + conversion.input + ": " + error.what());
  }
}

}  // namespace parvello::office

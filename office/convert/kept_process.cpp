#include "office/convert/kept_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "office/files/new_file.h"
#include "office/files/private_folder.h"

namespace parvello::office {

namespace {

// The file descriptors the keeper needs; it closes every other one.
struct KeeperFiles {
  int life_line = -1;    // read end: closed when our process is gone
  int status_pipe = -1;  // write end: where the program's wait status goes
  int exec_error = -1;   // write end: where a failed start writes its errno
  ChildStreams streams;
};

extern "C" void note_child_ended(int) {}

// Closes every file descriptor of this process but those in `keep`.
// Async-signal-safe (the keeper runs between fork and _exit).
void close_all_but(int* keep, int count) {
  std::sort(keep, keep + count);
  unsigned int from = 0;
  for (int i = 0; i < count; ++i) {
    if (keep[i] < 0) continue;
    const unsigned int fd = static_cast<unsigned int>(keep[i]);
    if (fd > from) ::close_range(from, fd - 1, 0);
    from = std::max(from, fd + 1);
  }
  ::close_range(from, ~0U, 0);
}

// Makes `fd` the descriptor `target` of the program, without its
// close-on-exec flag.
void install_stream(int fd, int target) {
  const int copy = ::fcntl(fd, F_DUPFD, 3);
  ::dup2(copy, target);
  ::close(copy);
}

void set_action(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

void report_errno(int fd) {
  const int error = errno;
  ssize_t ignored = ::write(fd, &error, sizeof error);
  (void)ignored;
}

// The program itself, in the keeper's process group. It dies with the
// keeper (the keeper has one thread, so the parent-death signal holds).
[[noreturn]] void run_program(char* const* args, const KeeperFiles& files, const sigset_t& mask) {
  set_action(SIGPIPE, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  install_stream(files.streams.in, STDIN_FILENO);
  install_stream(files.streams.out, STDOUT_FILENO);
  install_stream(files.streams.err, STDERR_FILENO);
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(args[0], args);
  report_errno(files.exec_error);
  ::_exit(127);
}

// The keeper: heads a new process group, starts the program in it, and
// waits for the program to end (then reports its status) or for our
// process to die; either way it then kills the whole group, itself
// included. It runs between fork and _exit in a process that may have had
// other threads, so it makes only async-signal-safe calls.
[[noreturn]] void run_keeper(char* const* args, KeeperFiles files) {
  ::setpgid(0, 0);
  int keep[] = {files.life_line, files.status_pipe, files.exec_error, files.streams.in, files.streams.out,
                files.streams.err};
  close_all_but(keep, sizeof keep / sizeof keep[0]);

  // Our handlers (which remove our folders) are not the keeper's; a write
  // to a pipe whose reader is gone must fail rather than end the keeper
  // before it has killed the group.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) set_action(signal, SIG_DFL);
  set_action(SIGPIPE, SIG_IGN);
  set_action(SIGCHLD, note_child_ended, SA_NOCLDSTOP);
  sigset_t child_signal;
  ::sigemptyset(&child_signal);
  ::sigaddset(&child_signal, SIGCHLD);
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &child_signal, &previous);

  const pid_t program = ::fork();
  if (program == 0) run_program(args, files, previous);
  if (program < 0) {
    report_errno(files.exec_error);
    ::_exit(127);
  }
  ::close(files.exec_error);

  // SIGCHLD is blocked but while ppoll waits, so an end between waitpid
  // and ppoll interrupts ppoll rather than being missed.
  sigset_t waiting = previous;
  ::sigdelset(&waiting, SIGCHLD);
  struct pollfd life {files.life_line, POLLIN, 0};
  for (;;) {
    int status = 0;
    if (::waitpid(program, &status, WNOHANG) == program) {
      ssize_t ignored = ::write(files.status_pipe, &status, sizeof status);
      (void)ignored;
      ::kill(0, SIGKILL);
    }
    if (::ppoll(&life, 1, nullptr, &waiting) > 0) ::kill(0, SIGKILL);  // we never write: our end closed
  }
}

// Waits for the keeper while a signal may interrupt.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void close_if_open(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Result<KeptProcess> KeptProcess::start(const std::vector<std::string>& argv, const ChildStreams& streams) {
  const std::string name = argv.empty() ? "" : argv[0].substr(argv[0].rfind('/') + 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int life[2] = {-1, -1};
  int status[2] = {-1, -1};
  int exec_error[2] = {-1, -1};
  if (::pipe2(life, O_CLOEXEC) != 0 || ::pipe2(status, O_CLOEXEC) != 0 || ::pipe2(exec_error, O_CLOEXEC) != 0) {
    const std::string error = std::strerror(errno);
    for (int fd : {life[0], life[1], status[0], status[1], exec_error[0], exec_error[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return Status::failed("could not prepare the child process: " + error);
  }
  const KeeperFiles files{life[0], status[1], exec_error[1], streams};
  const pid_t keeper = ::fork();
  if (keeper == 0) run_keeper(args.data(), files);
  const int fork_error = errno;
  ::close(life[0]);
  ::close(status[1]);
  ::close(exec_error[1]);
  if (keeper < 0) {
    ::close(life[1]);
    ::close(status[0]);
    ::close(exec_error[0]);
    return Status::failed("could not start " + name + ": " + std::strerror(fork_error));
  }
  // Set the group from this side as well, so a kill cannot race the keeper's setpgid.
  ::setpgid(keeper, keeper);
  KeptProcess process(keeper, life[1], status[0]);

  // The pipe closes when the program has started; an errno comes through it
  // when it could not.
  int error = 0;
  ssize_t got = 0;
  while ((got = ::read(exec_error[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(exec_error[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    return Status::failed("could not start " + name + ": " + std::strerror(error));
  }
  return process;
}

KeptProcess::KeptProcess(KeptProcess&& other) noexcept
    : keeper_(std::exchange(other.keeper_, -1)),
      life_line_(std::exchange(other.life_line_, -1)),
      status_pipe_(std::exchange(other.status_pipe_, -1)),
      status_(std::exchange(other.status_, std::nullopt)) {}

KeptProcess& KeptProcess::operator=(KeptProcess&& other) noexcept {
  if (this != &other) {
    end();
    keeper_ = std::exchange(other.keeper_, -1);
    life_line_ = std::exchange(other.life_line_, -1);
    status_pipe_ = std::exchange(other.status_pipe_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

KeptProcess::~KeptProcess() { end(); }

std::optional<int> KeptProcess::wait_until(std::chrono::steady_clock::time_point deadline) {
  if (status_ || keeper_ < 0) return status_;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    struct pollfd ended {status_pipe_, POLLIN, 0};
    const int ready = ::poll(&ended, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    break;
  }
  int status = 0;
  ssize_t got = 0;
  while ((got = ::read(status_pipe_, &status, sizeof status)) < 0 && errno == EINTR) {
  }
  // No status: the keeper itself was killed; its own end stands for the program's.
  const bool reported = got == static_cast<ssize_t>(sizeof status);
  const int keeper_status = wait_for(keeper_);
  status_ = reported ? status : keeper_status;
  reap_keeper();
  return status_;
}

void KeptProcess::end() {
  if (keeper_ < 0) return;
  if (!status_) {
    // The keeper is not reaped yet, so its id still names our group.
    ::kill(-keeper_, SIGKILL);
    status_ = wait_for(keeper_);
  }
  reap_keeper();
}

void KeptProcess::reap_keeper() {
  keeper_ = -1;
  close_if_open(life_line_);
  close_if_open(status_pipe_);
}

Result<std::optional<int>> run_logged(const std::vector<std::string>& argv, const std::string& log_path,
                                      const std::string& folder, std::chrono::seconds time_limit) {
  Result<NewFile> log = NewFile::create(log_path, 0600);
  if (!log.ok()) return log.status().with_context("Could not create the log file");
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) return Status::io_error("Could not open /dev/null: " + std::string(std::strerror(errno)));
  Result<KeptProcess> program = KeptProcess::start(argv, {null_fd, log->fd(), log->fd()});
  ::close(null_fd);
  if (!program.ok()) return Status::failed(program.status().message());
  set_private_folder_group(folder, program->group());
  const std::optional<int> status = program->wait_until(std::chrono::steady_clock::now() + time_limit);
  program->end();
  return status;
}

}  // namespace parvello::office

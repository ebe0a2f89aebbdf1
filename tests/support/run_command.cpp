/*
 * Forks a child whose output goes to two temporary files, waits for it to end, then reads and
 * deletes the files. Using files and not pipes lets the parent wait first: a child that writes a
 * lot does not block on a full pipe.
 */
#include "tests/support/run_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace parvello::testing {

namespace {

std::string slurp_and_remove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::remove(path.c_str());
  return buffer.str();
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& argv) {
  char out_name[] = "/tmp/parvello-out-XXXXXX";
  char err_name[] = "/tmp/parvello-err-XXXXXX";
  int out_fd = mkstemp(out_name);
  int err_fd = mkstemp(err_name);
  CommandResult result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    // A command that reads its input gets end of file at once instead of waiting on the terminal.
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(out_fd);
  close(err_fd);
  // A child ended by a signal gives -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = slurp_and_remove(out_name);
  result.err = slurp_and_remove(err_name);
  return result;
}

CommandResult run_cli(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {PARVELLO_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv);
}

}  // namespace parvello::testing

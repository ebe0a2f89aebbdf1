// Running a check as a user without special rights. Root may write any file,
// so tests of what a user may not do run their check in a child process that
// has given up root for "nobody"; run by anyone else, the child stays who it is.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace parvello::testing {

// The user id a test may give files that are "another user's".
constexpr uid_t kNobody = 65534;

// Whether `check` holds, run in a child process without root's rights.
inline bool holds_for_unprivileged_user(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(2);
    }
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace parvello::testing

// A program run in a process group of its own, under a keeper process, so
// that nothing it starts outlives it or us.
//
// The keeper heads a new process group and starts the program in it. When
// the program ends, the keeper writes its wait status into a pipe of ours
// and kills the whole group, itself included, so that nothing the program
// started (oosplash starts soffice.bin, which may start more) goes on
// running. When our process dies, however it dies (killed, crashed, or
// simply exited), the keeper kills the group as well. It learns of our
// death from a second pipe whose only writer is our process, which reads as
// closed once we are gone. Unlike a parent-death signal, which follows the
// thread that forked, this holds whichever of our threads started the
// program.
//
// Entry points:
//   KeptProcess::start(argv, streams)  the running program, or a failed
//                                      Status when it could not be started
//                                      ("could not start soffice: ...")
//   wait_until(deadline)               its wait status, or nothing when the
//                                      deadline came first
//   end()                              kills the group and reaps the keeper
//   run_logged(argv, log, folder, limit)  the program run to its end or its
//                                      time limit, its output in a new file:
//                                      its wait status, or nothing when the
//                                      limit came first; a failed Status when
//                                      the log or the program could not be
//                                      started
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office {

// What becomes the program's standard input, output and error: open file
// descriptors of ours, which stay ours.
struct ChildStreams {
  int in = -1;
  int out = -1;
  int err = -1;
};

class KeptProcess {
 public:
  // Runs argv[0] (a path; no shell, no PATH search) with `argv`.
  static Result<KeptProcess> start(const std::vector<std::string>& argv, const ChildStreams& streams);

  KeptProcess(KeptProcess&& other) noexcept;
  KeptProcess& operator=(KeptProcess&& other) noexcept;
  KeptProcess(const KeptProcess&) = delete;
  KeptProcess& operator=(const KeptProcess&) = delete;
  ~KeptProcess();  // end()

  // The process group: the keeper's process id.
  pid_t group() const { return keeper_; }

  // Readable once the program has ended, for a caller that waits on other
  // files as well (poll); wait_until then returns at once.
  int ended_fd() const { return status_pipe_; }

  // Waits for the program to end: its wait status (as waitpid gives it), or
  // nothing when `deadline` comes first. The group is gone by then.
  std::optional<int> wait_until(std::chrono::steady_clock::time_point deadline);

  // Kills the whole group, if it still runs, and reaps the keeper.
  void end();

 private:
  KeptProcess(pid_t keeper, int life_line, int status_pipe)
      : keeper_(keeper), life_line_(life_line), status_pipe_(status_pipe) {}
  void reap_keeper();

  pid_t keeper_ = -1;
  int life_line_ = -1;    // write end of the pipe that closes when we die
  int status_pipe_ = -1;  // read end of the pipe the program's status comes through
  std::optional<int> status_;
};

// Runs argv[0] with no input and its output in the new file `log_path`
// until it ends or `time_limit` passes; what is left of it then is killed.
// Its group is recorded for the private folder `folder` it works in, so a
// signal that ends us ends it too.
Result<std::optional<int>> run_logged(const std::vector<std::string>& argv, const std::string& log_path,
                                      const std::string& folder, std::chrono::seconds time_limit);

}  // namespace parvello::office

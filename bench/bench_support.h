// What the benchmarks share: running one phase in a child process, so that
// its peak memory is its own, the median of several such runs, running a
// program as a phase, and writing a generated Office package.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace parvello::bench {

struct Measure {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time, which other processes on the machine do not inflate
  long peak_kb = 0;
  int status = 0;  // the phase's result; 0 is success
};

// Runs `phase` in a child process: its wall time, its peak resident memory
// and its result (an exception is reported and counts as 1).
inline Measure in_child(const std::function<int()>& phase) {
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int code = 1;
    try {
      code = phase();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "  phase failed: %s\n", e.what());
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                  usage.ru_stime.tv_usec / 1e6;
  m.peak_kb = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

// The median time of several runs, the median cpu time, and the largest peak;
// a run that failed makes the result failed.
inline Measure median(std::vector<Measure> runs) {
  std::sort(runs.begin(), runs.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  Measure result = runs[runs.size() / 2];
  std::vector<double> cpu;
  for (const Measure& m : runs) {
    result.peak_kb = std::max(result.peak_kb, m.peak_kb);
    result.status = std::max(result.status, m.status);
    cpu.push_back(m.cpu_seconds);
  }
  std::sort(cpu.begin(), cpu.end());
  result.cpu_seconds = cpu[cpu.size() / 2];
  return result;
}

// A phase for in_child that becomes the program `args` (looked up on the
// PATH), its output sent to `log`. Its measure is the program's.
inline std::function<int()> program(std::vector<std::string> args, std::string log = "/dev/null") {
  return [args, log]() mutable {
    std::FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (!out || ::dup2(::fileno(stdout), 2) < 0) return 126;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    return 127;
  };
}

// Writes a ZIP package holding `parts` (name, bytes).
inline void write_package(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace parvello::bench

/*
 * Gates lines to standard output on one shared flag, initially on.
 */
#include "core/trace.h"

#include <cstdio>

namespace parvello {

namespace {
bool enabled = true;
}

void set_trace_enabled(bool on) { enabled = on; }

bool trace_enabled() { return enabled; }

void trace(std::string_view line) {
  if (!enabled) return;
  // The view may lack a terminating null.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace parvello

// The diagnostic trace: plain lines on standard output.
//
// Every engine reports what it does through trace(). The desktop program
// keeps the trace on; the command-line tool switches it off unless the user
// asks for it, so that its own output stays machine-readable.
#pragma once

#include <string_view>

namespace parvello {

void set_trace_enabled(bool enabled);
bool trace_enabled();

// Writes one line (a newline is added) when the trace is on.
void trace(std::string_view line);

}  // namespace parvello

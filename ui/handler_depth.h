// Whether one of the window's handlers is at work.
//
// Every handler runs through run_guarded, which counts how deep handlers are
// nested (a handler may process events, and so run another). Work that must
// not happen under a running handler, such as closing the window on a signal
// while a run still uses the linkers, waits with run_when_idle until the
// outermost handler has returned.
#pragma once

#include <functional>

namespace parvello {

int handlers_running();

// Runs `action` now when no handler runs, else right after the outermost
// handler returns.
void run_when_idle(std::function<void()> action);

// Held by run_guarded for the length of a handler.
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

}  // namespace parvello

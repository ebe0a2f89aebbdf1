#include "ui/handler_depth.h"

#include <utility>
#include <vector>

namespace parvello {

namespace {

// Everything runs on the one user-interface thread.
int depth = 0;
std::vector<std::function<void()>> waiting;

}  // namespace

int handlers_running() { return depth; }

void run_when_idle(std::function<void()> action) {
  if (depth == 0) {
    action();
    return;
  }
  waiting.push_back(std::move(action));
}

HandlerScope::HandlerScope() { ++depth; }

HandlerScope::~HandlerScope() {
  if (--depth > 0) return;
  std::vector<std::function<void()>> ready = std::exchange(waiting, {});
  // A destructor must not throw; what waited is as guarded as a handler.
  for (const std::function<void()>& action : ready) {
    try {
      action();
    } catch (...) {
    }
  }
}

}  // namespace parvello

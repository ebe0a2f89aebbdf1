/*
 * Puts context before a failure's message and keeps its code; nested calls put the outermost
 * context first.
 */
#include "core/status.h"

namespace parvello {

Status Status::with_context(std::string_view context) const {
  if (ok()) return *this;
  std::string message(context);
  message += ": ";
  message += message_;
  return {code_, std::move(message)};
}

}  // namespace parvello

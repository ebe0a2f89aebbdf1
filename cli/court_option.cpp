/*
 * Turns the result of a court profile lookup into a value or an exception, choosing the
 * exception's type from the status code alone.
 */
#include "cli/court_option.h"

#include "cli/commands.h"

namespace parvello::cli {

filing::CourtProfile court_profile_option(const std::string& name) {
  Result<filing::CourtProfile> profile = filing::find_court_profile(name);
  if (profile.ok()) return std::move(profile).value();
  if (profile.status().code() == Status::Code::invalid_argument) throw UsageError(profile.status().message());
  throw std::runtime_error(profile.status().message());
}

}  // namespace parvello::cli

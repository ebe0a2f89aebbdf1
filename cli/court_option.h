// The --court option: the court profile (filing/court_profile.h) a name
// stands for.
//
//   court_profile_option(name)  the profile; throws UsageError (exit 2)
//                       "Unknown court profile 'x'; known profiles: ..."
//                       for a name no profile has, std::runtime_error when
//                       a built-in profile is malformed
#pragma once

#include <string>

#include "filing/court_profile.h"

namespace parvello::cli {

filing::CourtProfile court_profile_option(const std::string& name);

}  // namespace parvello::cli

// The sRGB IEC61966-2.1 colour profile (ICC version 2), compiled in from the
// file the build found (office/pdf/CMakeLists.txt). Internal to office/pdf.
#pragma once

#include <string_view>

namespace parvello::office {

std::string_view srgb_profile();

}  // namespace parvello::office

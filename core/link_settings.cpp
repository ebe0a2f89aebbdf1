#include "core/link_settings.h"

namespace parvello {

std::string_view mode_name(LinkMode mode) { return mode == LinkMode::bates ? "bates" : "exhibit"; }

}  // namespace parvello

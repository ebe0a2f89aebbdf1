// The citation styles a run can use, and the ones in force for a run.
//
//   styles_in_force(context)  every registered style that the settings turn
//                             on, in registry order; fails when one cannot be
//                             built (its folder cannot be listed)
#pragma once

#include <memory>
#include <vector>

#include "core/citation_style.h"

namespace parvello {

[[nodiscard]] Result<std::vector<std::unique_ptr<CitationStyle>>> styles_in_force(const StyleContext& context);

}  // namespace parvello

#pragma once
// Lengths the components' styles share.

#include "loom/geometry/units.h"

namespace headless::components {

// 100 % of the parent.
inline constexpr loom::geometry::Length kFull {loom::geometry::DefiniteLength::fraction(1.0f)};

}  // namespace headless::components

#pragma once
// Fixed style steps shared by the component library's users.

#include "loom/components/div.h"

namespace headless {

// Background opaque black (hue 0, saturation 0, lightness 0, alpha 1).
loom::components::Div black_background_step(loom::components::Div div);

}  // namespace headless

#pragma once
// The alpha half of a generated scale: for each solid step, the most
// transparent colour that, composited over the mode's background, shows
// that step. The background is gray v = 1.0 (light) or 0.067 (dark).
//
//   auto alpha = xscale::alpha_scale(solid_steps, input, /*dark=*/false);
//   // a solid gray of 0.8 over white gives black at alpha 0.2

#include <array>

#include "color/color.h"

namespace xscale {

// The background value of a mode: 1.0 light, 0.067 dark.
float background_value(bool dark);

// One solid step to its alpha step over the background gray v.
color::Rgba alpha_step(const color::Rgba& solid, float v);

// The twelve alpha steps of twelve solid steps. `input` is the colour the
// solid steps were generated from; it only appears in the debug lines.
std::array<color::Hsla, 12> alpha_scale(const std::array<color::Hsla, 12>& solid, const color::Hsla& input, bool dark);

}  // namespace xscale

#pragma once
// Twelve graded steps of one colour, chosen by contrast against the mode's
// background: the colour sits on a ramp white -> colour -> black (placed by
// its OKLab lightness), and each step is the ramp point that reaches one of
// twelve fixed contrast ratios, found by bisection. All single precision.
//
//   auto solid = theme::compute_color_scale_from_leonardo(primary, /*dark=*/false);
//   auto alpha = theme::compute_alpha_scale(primary, false);

#include <array>

#include "color/color.h"

namespace theme {

inline constexpr std::array<float, 12> kTargetRatios { 1.04f, 1.07f, 1.14f, 1.28f, 1.55f, 2.1f,
                                                       3.1f,  4.1f,  5.0f,  6.5f,  8.5f,  16.0f };

// The twelve solid steps (alpha 1); the input's alpha is ignored.
std::array<color::Hsla, 12> compute_color_scale_from_leonardo(const color::Hsla& input, bool dark);
// The twelve alpha steps; computes the solid steps first.
std::array<color::Hsla, 12> compute_alpha_scale(const color::Hsla& input, bool dark);

// The measurements, for tests and tools.
// OKLab lightness of the gamma-encoded channels.
float oklab_lightness(const color::Rgba& c);
// Contrast ratio against the gray background v: positive (at least 1) on
// the side away from the background, negative on the other side.
float signed_contrast(const color::Rgba& c, float v);

}  // namespace theme

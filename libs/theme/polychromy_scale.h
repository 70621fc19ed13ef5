#pragma once
// A scale pair: twelve solid steps and twelve alpha steps, step 1 first.
// Colour schemes hold eight of them; a ColorScale of the palette begins
// with one, so both kits can take a role's pair by reference.

#include <array>

#include "color/color.h"

namespace theme {

struct PolychromyScale {
  std::array<color::Hsla, 12> steps {};
  std::array<color::Hsla, 12> alpha_steps {};

  // Step n of 1 to 12.
  const color::Hsla& step(int n) const { return steps[static_cast<std::size_t>(n - 1)]; }
  const color::Hsla& alpha_step(int n) const { return alpha_steps[static_cast<std::size_t>(n - 1)]; }

  friend bool operator==(const PolychromyScale&, const PolychromyScale&) = default;
};

}  // namespace theme

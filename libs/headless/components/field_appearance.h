#pragma once
// The appearance of a text field or text area that the styled kits read:
// the defaults are those of a new headless field (Surface, size 2, Muted,
// theme-default corners).

#include <cstdint>

#include "theme/color_role.h"
#include "theme/color_scale.h"
#include "theme/theme.h"

namespace headless::components {

struct FieldAppearance {
  // Classic 0, Surface 1, Soft 2; other values get no kit colours.
  std::uint8_t variant { 1 };
  // 0 to 3; larger values read as 3.
  std::uint8_t size { 2 };
  theme::ScaleColor color { theme::ScaleColor::ByRole };
  theme::ColorRole role { theme::ColorRole::Muted };
  bool disabled { false };
  theme::RadiusKind radius { theme::RadiusKind::ThemeDefault };
  float custom_radius { 0 };
};

}  // namespace headless::components

#pragma once
// The appearance of a text field or text area that the styled kits read:
// the defaults are those of a new headless field (Surface, size 2, Muted,
// theme-default corners).

#include <array>
#include <cstddef>
#include <cstdint>

#include "theme/color_role.h"
#include "theme/color_scale.h"
#include "theme/radius_kind.h"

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

// 0 to 3: larger sizes read as 3.
constexpr std::size_t field_size_index(const FieldAppearance& f) { return f.size > 3 ? 3 : f.size; }

// A text area's padding in both kits: top and bottom, left and right.
struct AreaPadding {
  float vertical { 0 };
  float horizontal { 0 };
};
// Sizes 0 and 1: space 1 and 1.5 × space 1; size 2: 1.5 × space 1 and
// space 2; size 3: space 2 and space 3.
inline AreaPadding text_area_padding(const FieldAppearance& f, const std::array<float, 9>& space) {
  switch (field_size_index(f)) {
    case 0:
    case 1: return { space[0], 1.5f * space[0] };
    case 2: return { 1.5f * space[0], space[1] };
    default: return { space[1], space[2] };
  }
}

}  // namespace headless::components

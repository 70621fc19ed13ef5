#pragma once
// The shadow recipes of floating panels: six levels, level 1 first, each a
// list of shadows painted in order. Text fields, checkboxes and sliders take
// level 1, toasts level 3, menus, selects and drawers level 5, the
// "Radicle" dialog level 6.

#include <array>
#include <vector>

#include "color/color.h"

namespace theme {

namespace shadow_ui {
struct ShadowUIPolychromy;
}
struct ThemeScales;

// One shadow as the element layer paints it (its BoxShadow carries the same
// five values).
struct Shadow {
  color::Hsla color {};
  float offset_x { 0 };
  float offset_y { 0 };
  float blur_radius { 0 };
  float spread_radius { 0 };
  bool inset { false };

  friend bool operator==(const Shadow&, const Shadow&) = default;
};

using ShadowLevels = std::array<std::vector<Shadow>, 6>;

// The gray alpha steps and the black alpha scale a recipe draws from, and
// whether it is the dark recipe.
ShadowLevels shadow_levels(const std::array<color::Hsla, 12>& gray_alpha, const std::array<color::Hsla, 12>& black_alpha,
                           bool dark);

// From the scale set: its gray choice and its own black alpha scale, the
// dark recipe when the set is dark.
ShadowLevels overlay_shadows(const ThemeScales& scales);
// From a colour scheme: the alpha half of its muted pair and the palette's
// black alpha scale, the dark recipe for a Dark scheme.
ShadowLevels shadows_from_scale(const shadow_ui::ShadowUIPolychromy& scheme);

// The one small shadow of the chat title bar: (0, 1), blur 3, black at 0.05.
Shadow small_shadow();

}  // namespace theme

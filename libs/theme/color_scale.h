#pragma once
// The "Radicle" kit's scale set: one 28-colour scale for each of the 31
// palette colours in the current mode, the black and white alpha scales and
// the three colour choices. Lookups by colour index or by role return
// references into the set and allocate nothing.
//
//   theme::ThemeScales set = theme::theme_build_color_scales(false, ScaleColor::Indigo, ScaleColor::Cyan, GrayChoice::Slate);
//   theme::scale_for_color(set, ScaleColor::ByRole, ColorRole::Danger);  // the Ruby scale

#include <array>
#include <cstdint>

#include "color/color.h"
#include "theme/color_role.h"
#include "theme/polychromy_scale.h"

namespace theme {

// Steps 1 to 12, alpha steps 1 to 12, then four derived colours.
struct ColorScale : PolychromyScale {
  color::Hsla indicator {};  // step 9
  color::Hsla contrast {};   // white
  color::Hsla surface {};
  color::Hsla track {};      // step 9

  friend bool operator==(const ColorScale&, const ColorScale&) = default;
};

// The colour a component asks for; ByRole means its role's colour.
enum class ScaleColor : std::uint8_t {
  Gray = 0, Gold, Bronze, Brown, Yellow, Amber, Orange, Tomato, Red, Ruby, Crimson, Pink, Plum, Purple, Violet, Iris,
  Indigo, Blue, Cyan, Teal, Jade, Green, Grass, Lime, Mint, Sky, ByRole = 26,
};

enum class GrayChoice : std::uint8_t { Gray = 0, Mauve, Slate, Sage, Olive, Sand };

struct ThemeScales {
  // Tomato, Red, Ruby, Crimson, Pink, Plum, Purple, Violet, Iris, Indigo,
  // Blue, Cyan, Teal, Jade, Green, Grass, Bronze, Gold, Brown, Orange, Amber,
  // Yellow, Lime, Mint, Sky, Gray, Mauve, Slate, Sage, Olive, Sand.
  std::array<ColorScale, 31> scales {};
  std::array<color::Hsla, 12> black_alpha {};
  std::array<color::Hsla, 12> white_alpha {};
  ScaleColor accent { ScaleColor::Indigo };
  ScaleColor secondary { ScaleColor::Cyan };
  GrayChoice gray { GrayChoice::Slate };
  std::uint8_t dark { 0 };

  friend bool operator==(const ThemeScales&, const ThemeScales&) = default;
};

ThemeScales theme_build_color_scales(bool dark, ScaleColor accent, ScaleColor secondary, GrayChoice gray);

// The scale of a colour 0 to 25 (ByRole and unknown values give Gray).
const ColorScale& scale_by_index(const ThemeScales& set, ScaleColor color);
// As scale_by_index, with ByRole resolved by the role: Primary the accent,
// Secondary the secondary colour, Muted the gray choice, Link Blue, Success
// Green, Warning Yellow, Danger Ruby.
const ColorScale& scale_for_color(const ThemeScales& set, ScaleColor color, ColorRole role);
const ColorScale& primary_scale(const ThemeScales& set);
const ColorScale& secondary_scale(const ThemeScales& set);
const ColorScale& gray_scale(const ThemeScales& set);

// White at 0.85 in light mode, black at 0.25 in dark mode: the background
// of text fields and checkboxes.
color::Hsla page_surface(bool dark);

}  // namespace theme

/*
 * Builds the 31 scales of one mode from the shared palette and resolves colours and roles to them.
 * The set follows the order of kSet, which differs from that of ScaleColor, so colour lookups go
 * through kPosition, while gray choices index the end of the set directly. The mode is fixed when
 * the set is built, but accent, secondary and gray are stored as choices and resolved at each
 * lookup. Returned references point into the caller's set and must not outlive it.
 */
#include "theme/color_scale.h"

#include "theme/color_palette.h"

namespace theme {

namespace {

struct SetEntry {
  PaletteIndex palette;
  std::uint32_t surface;  // 0xRRGGBBAA
};

// The scale-set order with each colour's palette entry and surface.
constexpr std::array<SetEntry, 31> kSet { {
  { PaletteIndex::Tomato, 0xfff6f5cc }, { PaletteIndex::Red, 0xfff5f5cc },     { PaletteIndex::Ruby, 0xfff5f6cc },
  { PaletteIndex::Crimson, 0xfef5f8cc }, { PaletteIndex::Pink, 0xfef5facc },   { PaletteIndex::Plum, 0xfdf5fdcc },
  { PaletteIndex::Purple, 0xfaf5fecc }, { PaletteIndex::Violet, 0xf9f6ffcc }, { PaletteIndex::Iris, 0xf6f6ffcc },
  { PaletteIndex::Indigo, 0xf5f8ffcc }, { PaletteIndex::Blue, 0xf1f9ffcc },   { PaletteIndex::Cyan, 0xeff9facc },
  { PaletteIndex::Teal, 0xf0faf8cc },   { PaletteIndex::Jade, 0xf1faf5cc },   { PaletteIndex::Green, 0xf1faf4cc },
  { PaletteIndex::Grass, 0xf3faf3cc },  { PaletteIndex::Bronze, 0xfdf5f3cc }, { PaletteIndex::Gold, 0xf9f8efcc },
  { PaletteIndex::Brown, 0xfbf8f4cc },  { PaletteIndex::Orange, 0xfff5e9cc }, { PaletteIndex::Amber, 0xfefae4cc },
  { PaletteIndex::Yellow, 0xfefbe4cc }, { PaletteIndex::Lime, 0xf6f9f0cc },   { PaletteIndex::Mint, 0xeffaf8cc },
  { PaletteIndex::Sky, 0xeef9fdcc },    { PaletteIndex::Gray, 0xffffffcc },   { PaletteIndex::Mauve, 0xffffffcc },
  { PaletteIndex::Slate, 0xffffffcc },  { PaletteIndex::Sage, 0xffffffcc },   { PaletteIndex::Olive, 0xffffffcc },
  { PaletteIndex::Sand, 0xffffffcc },
} };

// Position in the scale set of each ScaleColor 0 to 25.
constexpr std::array<std::uint8_t, 26> kPosition { 25, 17, 16, 18, 21, 20, 19, 0, 1, 2, 3, 4, 5,
                                                   6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 23, 24 };

// The six grays close kSet in the order of GrayChoice, which gray_scale depends on; reordering
// either one breaks it.
constexpr std::size_t kGrayPosition = 25;

color::Hsla from_u32(std::uint32_t value) { return color::Rgba::from_u32(value).to_hsla(); }

}  // namespace

ThemeScales theme_build_color_scales(bool dark, ScaleColor accent, ScaleColor secondary, GrayChoice gray) {
  const ColorPalette& palette = color_palette();
  ThemeScales set;
  const color::Hsla white { 0, 0, 1, 1 };
  for (std::size_t i = 0; i < kSet.size(); ++i) {
    const PaletteColor& entry = palette[kSet[i].palette];
    ColorScale& scale = set.scales[i];
    scale.steps = dark ? entry.dark : entry.light;
    scale.alpha_steps = dark ? entry.dark_alpha : entry.light_alpha;
    // Index 8 is step 9, as the steps count from 1.
    scale.indicator = scale.steps[8];
    scale.contrast = white;
    scale.surface = from_u32(kSet[i].surface);
    scale.track = scale.steps[8];
  }
  set.black_alpha = palette.black_alpha;
  set.white_alpha = palette.white_alpha;
  set.accent = accent;
  set.secondary = secondary;
  set.gray = gray;
  set.dark = dark ? 1 : 0;
  return set;
}

const ColorScale& scale_by_index(const ThemeScales& set, ScaleColor color) {
  auto index = static_cast<std::size_t>(color);
  // Tomato is colour 7 and kPosition[7] is 0, the first entry of kSet. ByRole is 26, one past the
  // table, so the bounds check sends it to Gray.
  return set.scales[index < kPosition.size() ? kPosition[index] : kGrayPosition];
}

const ColorScale& scale_for_color(const ThemeScales& set, ScaleColor color, ColorRole role) {
  // An explicit colour wins, and the role is then ignored.
  if (color != ScaleColor::ByRole) return scale_by_index(set, color);
  switch (role) {
    case ColorRole::Primary: return primary_scale(set);
    case ColorRole::Secondary: return secondary_scale(set);
    case ColorRole::Muted: return gray_scale(set);
    case ColorRole::Link: return scale_by_index(set, ScaleColor::Blue);
    case ColorRole::Success: return scale_by_index(set, ScaleColor::Green);
    case ColorRole::Warning: return scale_by_index(set, ScaleColor::Yellow);
    case ColorRole::Danger: return scale_by_index(set, ScaleColor::Ruby);
  }
  // Reached only by a role value outside the enum, which is treated like Muted.
  return gray_scale(set);
}

// An accent of ByRole does not loop back to the role lookup; scale_by_index gives Gray for it.
const ColorScale& primary_scale(const ThemeScales& set) { return scale_by_index(set, set.accent); }
const ColorScale& secondary_scale(const ThemeScales& set) { return scale_by_index(set, set.secondary); }

const ColorScale& gray_scale(const ThemeScales& set) {
  auto choice = static_cast<std::size_t>(set.gray);
  // Slate is choice 2 and gives position 27; a value of 6 or more falls back to plain Gray instead
  // of running past the array.
  return set.scales[kGrayPosition + (choice < 6 ? choice : 0)];
}

// The last byte is the alpha: 0xd9 is 217 of 255, about 0.85, and 0x40 is 64 of 255, about 0.25.
color::Hsla page_surface(bool dark) { return from_u32(dark ? 0x00000040 : 0xffffffd9); }

}  // namespace theme

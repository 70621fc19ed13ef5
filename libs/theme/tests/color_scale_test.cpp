/*
 * Checks the set of colour scales a theme builds, using one fixed choice of Indigo, Cyan and Slate
 * in both modes. The palette serves as the reference: a lookup into a built set must return the
 * same step list the palette holds for that colour and mode. Other checks pin the colours derived
 * from the steps, the mapping from roles to scales, and the translucent page surface.
 */
#include "theme/color_scale.h"

#include <gtest/gtest.h>

#include "theme/color_palette.h"

namespace {

using color::Hsla;
using theme::ColorRole;
using theme::GrayChoice;
using theme::ScaleColor;

theme::ThemeScales startup_set(bool dark) {
  return theme::theme_build_color_scales(dark, ScaleColor::Indigo, ScaleColor::Cyan, GrayChoice::Slate);
}

TEST(ThemeScales, FollowTheMode) {
  const theme::ColorPalette& palette = theme::color_palette();
  const theme::PaletteColor& indigo = palette[theme::PaletteIndex::Indigo];
  theme::ThemeScales light = startup_set(false);
  // The lookup returns a reference into the set, not a copy, so light must stay alive while
  // light_indigo is used.
  const theme::ColorScale& light_indigo = theme::scale_by_index(light, ScaleColor::Indigo);
  EXPECT_EQ(light_indigo.steps, indigo.light);
  EXPECT_EQ(light_indigo.alpha_steps, indigo.light_alpha);
  theme::ThemeScales dark = startup_set(true);
  EXPECT_EQ(theme::scale_by_index(dark, ScaleColor::Indigo).steps, indigo.dark);
  EXPECT_EQ(theme::scale_by_index(dark, ScaleColor::Indigo).alpha_steps, indigo.dark_alpha);
  EXPECT_EQ(dark.dark, 1);
  // The black and white alpha lists do not depend on the mode, unlike the steps of the scales.
  EXPECT_EQ(light.black_alpha, dark.black_alpha);
  EXPECT_EQ(light.white_alpha, dark.white_alpha);
  EXPECT_EQ(light.black_alpha, palette.black_alpha);
  // Rebuilding for the first mode again gives an equal set.
  EXPECT_EQ(startup_set(false), light);
}

TEST(ThemeScales, DerivedColoursOfEveryScale) {
  const Hsla white { 0, 0, 1, 1 };
  for (bool dark : { false, true }) {
    theme::ThemeScales set = startup_set(dark);
    for (const theme::ColorScale& scale : set.scales) {
      // Steps count from zero, so index 8 is the ninth step; indicator and track share it in both
      // modes.
      EXPECT_EQ(scale.indicator, scale.steps[8]);
      EXPECT_EQ(scale.track, scale.steps[8]);
      EXPECT_EQ(scale.contrast, white);
      // 0xcc is 204, and 204 / 255 gives an alpha of 0.8.
      EXPECT_FLOAT_EQ(scale.surface.a, 0xcc / 255.0f);
    }
    const Hsla tomato = theme::scale_by_index(set, ScaleColor::Tomato).surface;
    // The low byte of the packed value is the alpha: cc here agrees with the 0.8 checked above.
    EXPECT_EQ(tomato, color::Rgba::from_u32(0xfff6f5cc).to_hsla());
    for (GrayChoice gray : { GrayChoice::Gray, GrayChoice::Mauve, GrayChoice::Slate, GrayChoice::Sage, GrayChoice::Olive,
                             GrayChoice::Sand }) {
      // gray_scale follows this field at the time of the call, so switching it picks another scale
      // without rebuilding the set.
      set.gray = gray;
      EXPECT_EQ(theme::gray_scale(set).surface, (Hsla { 0, 0, 1, 0xcc / 255.0f }));
    }
  }
}

TEST(ThemeScales, LookupsByIndexAndRole) {
  theme::ThemeScales set = startup_set(false);
  const theme::ColorPalette& palette = theme::color_palette();
  auto palette_light = [&](theme::PaletteIndex i) { return palette[i].light; };
  // Addresses are compared to prove that the lookup hands out the set's own element: Tomato sits
  // at index 0 and Gray at 25, although the table below starts with Gray.
  EXPECT_EQ(&theme::scale_by_index(set, ScaleColor::Tomato), &set.scales[0]);
  EXPECT_EQ(&theme::scale_by_index(set, ScaleColor::Gray), &set.scales[25]);
  struct Case {
    ScaleColor color;
    theme::PaletteIndex palette;
  };
  const Case cases[] = {
    { ScaleColor::Gray, theme::PaletteIndex::Gray },     { ScaleColor::Gold, theme::PaletteIndex::Gold },
    { ScaleColor::Bronze, theme::PaletteIndex::Bronze }, { ScaleColor::Brown, theme::PaletteIndex::Brown },
    { ScaleColor::Yellow, theme::PaletteIndex::Yellow }, { ScaleColor::Amber, theme::PaletteIndex::Amber },
    { ScaleColor::Orange, theme::PaletteIndex::Orange }, { ScaleColor::Tomato, theme::PaletteIndex::Tomato },
    { ScaleColor::Red, theme::PaletteIndex::Red },       { ScaleColor::Ruby, theme::PaletteIndex::Ruby },
    { ScaleColor::Crimson, theme::PaletteIndex::Crimson }, { ScaleColor::Pink, theme::PaletteIndex::Pink },
    { ScaleColor::Plum, theme::PaletteIndex::Plum },     { ScaleColor::Purple, theme::PaletteIndex::Purple },
    { ScaleColor::Violet, theme::PaletteIndex::Violet }, { ScaleColor::Iris, theme::PaletteIndex::Iris },
    { ScaleColor::Indigo, theme::PaletteIndex::Indigo }, { ScaleColor::Blue, theme::PaletteIndex::Blue },
    { ScaleColor::Cyan, theme::PaletteIndex::Cyan },     { ScaleColor::Teal, theme::PaletteIndex::Teal },
    { ScaleColor::Jade, theme::PaletteIndex::Jade },     { ScaleColor::Green, theme::PaletteIndex::Green },
    { ScaleColor::Grass, theme::PaletteIndex::Grass },   { ScaleColor::Lime, theme::PaletteIndex::Lime },
    { ScaleColor::Mint, theme::PaletteIndex::Mint },     { ScaleColor::Sky, theme::PaletteIndex::Sky },
  };
  for (const Case& c : cases)
    EXPECT_EQ(theme::scale_by_index(set, c.color).steps, palette_light(c.palette)) << static_cast<int>(c.color);
  struct RoleCase {
    ColorRole role;
    theme::PaletteIndex palette;
  };
  // Primary, Secondary and Muted resolve to the three choices passed by startup_set; the other
  // four resolve to colours that were not passed in.
  const RoleCase roles[] = {
    { ColorRole::Primary, theme::PaletteIndex::Indigo }, { ColorRole::Secondary, theme::PaletteIndex::Cyan },
    { ColorRole::Muted, theme::PaletteIndex::Slate },    { ColorRole::Link, theme::PaletteIndex::Blue },
    { ColorRole::Success, theme::PaletteIndex::Green },  { ColorRole::Warning, theme::PaletteIndex::Yellow },
    { ColorRole::Danger, theme::PaletteIndex::Ruby },
  };
  for (const RoleCase& c : roles)
    EXPECT_EQ(theme::scale_for_color(set, ScaleColor::ByRole, c.role).steps, palette_light(c.palette));
  // A named colour ignores the role.
  EXPECT_EQ(&theme::scale_for_color(set, ScaleColor::Sky, ColorRole::Danger), &theme::scale_by_index(set, ScaleColor::Sky));
  EXPECT_EQ(theme::gray_scale(set).steps, palette_light(theme::PaletteIndex::Slate));
  EXPECT_EQ(theme::primary_scale(set).steps, palette_light(theme::PaletteIndex::Indigo));
  EXPECT_EQ(theme::secondary_scale(set).steps, palette_light(theme::PaletteIndex::Cyan));
}

TEST(PageSurface, ByMode) {
  // 0xd9 is 217, which makes white about 0.85 opaque; dark mode uses black at 0x40, 64 / 255 or
  // about 0.25. The outer parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(theme::page_surface(false), (Hsla { 0, 0, 1, 0xd9 / 255.0f }));
  EXPECT_EQ(theme::page_surface(true), (Hsla { 0, 0, 0, 0x40 / 255.0f }));
}

}  // namespace

#pragma once
// The built-in twelve-step palette: 31 colours, each with light and dark
// solid scales and their alpha scales, plus the black and white alpha
// scales; 1,512 values in all, generated at build time from the published
// palette package and parsed once.
//
//   const theme::ColorPalette& palette = theme::color_palette();
//   palette.colors[0].light[0];  // Gray step 1, "#fcfcfcff"

#include <array>
#include <string_view>

#include "color/hex.h"

namespace theme {

using color::HslaScale;

struct PaletteColor {
  std::string_view name;
  HslaScale light;
  HslaScale dark;
  HslaScale light_alpha;
  HslaScale dark_alpha;
};

// The palette's order of colours.
enum class PaletteIndex : std::uint8_t {
  Gray, Mauve, Slate, Sage, Olive, Sand, Gold, Bronze, Brown, Yellow, Amber, Orange, Tomato, Red, Ruby, Crimson,
  Pink, Plum, Purple, Violet, Iris, Indigo, Blue, Cyan, Teal, Jade, Green, Grass, Lime, Mint, Sky,
};

struct ColorPalette {
  std::array<PaletteColor, 31> colors;
  HslaScale black_alpha;
  HslaScale white_alpha;

  const PaletteColor& operator[](PaletteIndex i) const { return colors[static_cast<std::size_t>(i)]; }
};

// The shared palette, built on first use (safe from any thread) and kept
// for the life of the process.
const ColorPalette& color_palette();
// A fresh palette: all 1,512 strings parsed.
ColorPalette build_color_palette();
// The palette's black alpha scale.
const HslaScale& black_alpha_scale();

}  // namespace theme

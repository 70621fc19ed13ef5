#include "theme/color_palette.h"

#include "theme/xpalette_hex.h"

namespace theme {

ColorPalette build_color_palette() {
  ColorPalette palette;
  for (std::size_t i = 0; i < palette.colors.size(); ++i) {
    const xpalette_hex::PaletteHex& hex = xpalette_hex::kColors[i];
    PaletteColor& c = palette.colors[i];
    c.name = hex.name;
    c.light = color::color_scale_from_hex(hex.light);
    c.light_alpha = color::color_scale_from_hex(hex.light_alpha);
    c.dark = color::color_scale_from_hex(hex.dark);
    c.dark_alpha = color::color_scale_from_hex(hex.dark_alpha);
  }
  palette.black_alpha = color::color_scale_from_hex(xpalette_hex::kBlackAlpha);
  palette.white_alpha = color::color_scale_from_hex(xpalette_hex::kWhiteAlpha);
  return palette;
}

const ColorPalette& color_palette() {
  // NOTE: a function-local static is the once-only initialiser: the first
  // caller builds, concurrent callers wait.
  static const ColorPalette palette = build_color_palette();
  return palette;
}

// NOTE: reads the shared palette instead of building a fresh one; the values
// are the same and nothing is parsed again.
const HslaScale& black_alpha_scale() { return color_palette().black_alpha; }

}  // namespace theme

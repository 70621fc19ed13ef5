#pragma once
// The palette's hex strings, generated at build time from the published
// palette package (see cmake/palette.cmake). Read only by color_palette.cpp.

#include <array>
#include <string_view>

namespace theme::xpalette_hex {

using Steps = std::array<std::string_view, 12>;

struct PaletteHex {
  std::string_view name;
  Steps light;
  Steps dark;
  Steps light_alpha;
  Steps dark_alpha;
};

// Gray, Mauve, Slate, ... Sky: the palette order.
extern const std::array<PaletteHex, 31> kColors;
extern const Steps kBlackAlpha;
extern const Steps kWhiteAlpha;

}  // namespace theme::xpalette_hex

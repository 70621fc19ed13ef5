#pragma once
// Hex colour notation: "#rgb", "#rgba", "#rrggbb" and "#rrggbbaa", with
// white space around it allowed. Every built-in palette and colour-scheme
// file is written this way.
//
//   auto white = TRY(color::color_from_hex(" #fff "));    // (1, 1, 1, 1)
//   color::color_from_hex("fff").error().message();
//   // "invalid RGBA hex color: 'fff'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa"

#include <array>
#include <string_view>

#include "color/color.h"
#include "xstd/result.h"

namespace color {

xstd::Result<Rgba> color_from_hex(std::string_view text);

using HslaScale = std::array<Hsla, 12>;

// Twelve built-in hex constants as a scale, step 1 first; a bad text is a
// programming error and stops the program.
HslaScale color_scale_from_hex(const std::array<std::string_view, 12>& texts);

}  // namespace color

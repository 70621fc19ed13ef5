#pragma once
// Glyph painting into a window's next scene: a text glyph as a monochrome
// sprite at a quarter-pixel horizontal variant, an emoji as a colour sprite.
// Tiles come from the window's sprite atlas, rasterised on first use.
//
//   TRY(paint_glyph(window, text_system, {x, baseline_y}, font_id, glyph_id, Pixels(14), color));

#include <cstdint>
#include <utility>

#include "loom/geometry/geometry.h"
#include "color/color.h"
#include "loom/text/font.h"
#include "xstd/result.h"

namespace loom::window {
class Window;
}

namespace loom::text {

class TextSystem;

// `origin` is (x, baseline y) in logical pixels.
xstd::Result<void> paint_glyph(window::Window& window, TextSystem& text_system, geometry::Point<geometry::Pixels> origin,
                               FontId font_id, GlyphId glyph_id, geometry::Pixels font_size, color::Hsla color);

xstd::Result<void> paint_emoji(window::Window& window, TextSystem& text_system, geometry::Point<geometry::Pixels> origin,
                               FontId font_id, GlyphId glyph_id, geometry::Pixels font_size);

// A device x rounded to a quarter pixel, and its quarter count (0 to 3).
std::pair<float, std::uint8_t> quarter_pixel(float device_x);

}  // namespace loom::text

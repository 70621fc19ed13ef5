/*
 * Renders the embedded SVG icon at a requested width and converts its premultiplied colours to
 * straight alpha.
 */
#include "app/rt/program_icon.h"

#include <algorithm>
#include <cstddef>

namespace quorvel_ai_chat::app::rt {

namespace embedded {
extern const unsigned char program_icon_svg[];
extern const std::size_t program_icon_svg_size;
}  // namespace embedded

std::span<const std::uint8_t> program_icon_svg() {
  return {embedded::program_icon_svg, embedded::program_icon_svg_size};
}

xstd::Result<loom::svg::Pixmap> program_icon(std::int32_t size) {
  // NOTE: the icon sets no text, so the renderer needs no fonts.
  loom::svg::SvgRenderer renderer(nullptr);
  loom::svg::Pixmap pixmap = TRY(renderer.render(program_icon_svg(), loom::svg::RenderSize::target_width(size)));
  for (std::size_t i = 0; i + 3 < pixmap.data.size(); i += 4) {
    const unsigned alpha = pixmap.data[i + 3];
    // Zero alpha would divide by zero; at 255 the formula changes nothing.
    if (alpha == 0 || alpha == 255) continue;
    // Division rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // keeps the result within a byte.
    for (std::size_t c = 0; c < 3; ++c)
      pixmap.data[i + c] = static_cast<std::uint8_t>(std::min(255u, (pixmap.data[i + c] * 255u + alpha / 2) / alpha));
  }
  return pixmap;
}

}  // namespace quorvel_ai_chat::app::rt

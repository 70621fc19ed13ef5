#include "loom/text/platform_text_system.h"

namespace loom::text {

std::size_t hash_render_glyph_params(const RenderGlyphParams& params) {
  std::size_t seed = std::hash<std::uint32_t> {}(params.font_id.value);
  auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  mix(params.glyph_id.value);
  mix(std::hash<float> {}(params.font_size));
  mix(std::hash<float> {}(params.scale_factor));
  mix(params.subpixel_variant_x | (params.subpixel_variant_y << 8) | (params.is_emoji << 16) |
      (params.subpixel_rendering << 17));
  return seed;
}

}  // namespace loom::text

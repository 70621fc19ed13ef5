#include "loom/text/platform_text_system.h"

#include "xstd/hash.h"

namespace loom::text {

std::size_t hash_render_glyph_params(const RenderGlyphParams& params) {
  std::size_t seed = std::hash<std::uint32_t> {}(params.font_id.value);
  xstd::hash_combine(seed, params.glyph_id.value);
  xstd::hash_combine(seed, std::hash<float> {}(params.font_size));
  xstd::hash_combine(seed, std::hash<float> {}(params.scale_factor));
  xstd::hash_combine(seed, params.subpixel_variant_x | (params.subpixel_variant_y << 8) | (params.is_emoji << 16) |
                               (params.subpixel_rendering << 17));
  return seed;
}

}  // namespace loom::text

#include "loom/text/platform_text_system.h"

#include <bit>
#include <cstdint>

#include "xstd/hash.h"

namespace loom::text {

namespace {
// A float's bits, both zeros alike as they compare equal: every painted
// glyph hashes its parameters, and the library's float hash hashes bytes.
std::uint32_t float_bits(float value) { return value == 0.0f ? 0u : std::bit_cast<std::uint32_t>(value); }
}  // namespace

std::size_t hash_render_glyph_params(const RenderGlyphParams& params) {
  std::size_t seed = std::hash<std::uint32_t> {}(params.font_id.value);
  xstd::hash_combine(seed, params.glyph_id.value);
  xstd::hash_combine(seed, float_bits(params.font_size));
  xstd::hash_combine(seed, float_bits(params.scale_factor));
  xstd::hash_combine(seed, params.subpixel_variant_x | (params.subpixel_variant_y << 8) | (params.is_emoji << 16) |
                               (params.subpixel_rendering << 17));
  return seed;
}

}  // namespace loom::text

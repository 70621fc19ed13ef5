#include "xmath/glyph_path_cache.h"

#include <bit>
#include <functional>

namespace xmath {

std::size_t GlyphPathCache::KeyHash::operator()(const Key& key) const {
  std::size_t h = std::hash<const void*>()(key.font);
  h ^= (static_cast<std::size_t>(key.glyph) << 32 | key.size_bits) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

std::shared_ptr<const GlyphPath> GlyphPathCache::get(const std::shared_ptr<const font::Font>& font, std::uint16_t glyph,
                                                     float size, xstd::UniqueFunction<GlyphPath()> build) {
  const Key key {font.get(), glyph, std::bit_cast<std::uint32_t>(size)};
  return m_memo.get(
      key, 4 * sizeof(void*),
      [&] {
        GlyphPath built = build();
        built.font = font;
        return std::make_shared<const GlyphPath>(std::move(built));
      },
      [](const std::shared_ptr<const GlyphPath>& value) {
        std::size_t bytes = sizeof(GlyphPath) + value->error.capacity();
        if (value->path) bytes += value->path->vertex_count() * sizeof(loom::scene::PathVertex);
        return bytes;
      });
}

MemoStats GlyphPathCache::stats() const { return m_memo.stats(); }

}  // namespace xmath

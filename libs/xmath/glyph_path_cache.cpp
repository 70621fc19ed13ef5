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
  {
    std::lock_guard lock(m_mutex);
    if (const auto* found = m_map.find(key)) {
      ++m_hits;
      return *found;
    }
    ++m_misses;
  }
  GlyphPath built = build();
  built.font = font;
  auto value = std::make_shared<const GlyphPath>(std::move(built));
  std::size_t bytes = sizeof(GlyphPath) + 4 * sizeof(void*) + value->error.capacity();
  if (value->path) bytes += value->path->vertices.capacity() * sizeof(loom::scene::PathVertex);
  std::lock_guard lock(m_mutex);
  m_map.insert(key, value, bytes);
  return value;
}

MemoStats GlyphPathCache::stats() const {
  std::lock_guard lock(m_mutex);
  return {m_hits, m_misses, m_map.size(), m_map.bytes()};
}

}  // namespace xmath

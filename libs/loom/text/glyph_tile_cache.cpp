/*
 * Lookup and insertion both first match the map to the atlas they are given, so an entry comes
 * back only under the atlas and generation it was stored for.
 */
#include "loom/text/glyph_tile_cache.h"

namespace loom::text {

void GlyphTileCache::follow(const std::shared_ptr<platform::PlatformAtlas>& atlas) {
  const std::uint64_t generation = atlas->generation();
  // Two pointers of which neither orders before the other share one control block; this works
  // without locking, even once the old atlas has expired.
  const bool same_atlas = !m_atlas.owner_before(atlas) && !atlas.owner_before(m_atlas);
  if (same_atlas && m_generation == generation) return;
  m_entries.clear();
  m_atlas = atlas;
  m_generation = generation;
}

const GlyphTileCache::Entry* GlyphTileCache::find(const RenderGlyphParams& params,
                                                  const std::shared_ptr<platform::PlatformAtlas>& atlas) {
  follow(atlas);
  auto found = m_entries.find(params);
  return found == m_entries.end() ? nullptr : &found->second;
}

void GlyphTileCache::insert(const RenderGlyphParams& params, const std::shared_ptr<platform::PlatformAtlas>& atlas,
                            Entry entry) {
  follow(atlas);
  m_entries.insert_or_assign(params, std::move(entry));
}

}  // namespace loom::text

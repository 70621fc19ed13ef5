#pragma once
// GlyphTileCache: one window's glyph tiles by their render parameters. A
// glyph painted again costs one hash lookup, where the atlas would take a
// formatted key, its lock and a raster-bounds lookup. It forgets every
// entry when the window's atlas is another one or has dropped tiles.
// Main thread only, as painting is.
//
//   if (const auto* hit = cache.find(params, atlas)) use(*hit);
//   else cache.insert(params, atlas, built);

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "loom/geometry/geometry.h"
#include "loom/platform/atlas.h"
#include "loom/scene/primitives.h"
#include "loom/text/platform_text_system.h"

namespace loom::text {

class GlyphTileCache {
 public:
  struct Tile {
    scene::AtlasTile tile;
    geometry::Bounds<geometry::DevicePixels> raster_bounds;
  };
  // Nothing: the glyph has no pixels.
  using Entry = std::optional<Tile>;

  // The glyph's entry when it was inserted for this atlas as it is now.
  const Entry* find(const RenderGlyphParams& params, const std::shared_ptr<platform::PlatformAtlas>& atlas);
  void insert(const RenderGlyphParams& params, const std::shared_ptr<platform::PlatformAtlas>& atlas, Entry entry);
  std::size_t size() const { return m_entries.size(); }

 private:
  // Forgets the entries of another atlas, or of this one before it dropped tiles.
  void follow(const std::shared_ptr<platform::PlatformAtlas>& atlas);

  // Held weakly, so that a new atlas at the old one's address is another.
  std::weak_ptr<platform::PlatformAtlas> m_atlas;
  std::uint64_t m_generation { 0 };
  std::unordered_map<RenderGlyphParams, Entry> m_entries;
};

}  // namespace loom::text

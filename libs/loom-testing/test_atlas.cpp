#include "loom-testing/test_atlas.h"

namespace loom_testing {

namespace {
constexpr std::int32_t kTextureSize = 1024;
}

std::optional<scene::AtlasTile> TestAtlas::allocate(AtlasTextureKind kind,
                                                    geometry::Size<geometry::DevicePixels> size) {
  std::int32_t w = size.width.value;
  std::int32_t h = size.height.value;
  if (w <= 0 || h <= 0 || w > kTextureSize || h > kTextureSize) return std::nullopt;
  auto& textures = m_textures[static_cast<std::uint32_t>(kind)];
  auto place = [&](Texture& t, std::uint32_t index) -> std::optional<scene::AtlasTile> {
    for (Shelf& shelf : t.shelves) {
      if (shelf.height >= h && shelf.x + w <= kTextureSize) {
        scene::AtlasTile tile {{index, static_cast<std::uint32_t>(kind)}, ++m_next_tile_id, 0, shelf.x, shelf.y, w, h};
        shelf.x += w;
        return tile;
      }
    }
    if (t.next_y + h > kTextureSize) return std::nullopt;
    t.shelves.push_back({t.next_y, h, w});
    scene::AtlasTile tile {{index, static_cast<std::uint32_t>(kind)}, ++m_next_tile_id, 0, 0, t.next_y, w, h};
    t.next_y += h;
    return tile;
  };
  for (std::size_t i = textures.size(); i-- > 0;) {
    if (auto tile = place(textures[i], static_cast<std::uint32_t>(i))) return tile;
  }
  textures.emplace_back();
  return place(textures.back(), static_cast<std::uint32_t>(textures.size() - 1));
}

xstd::Result<std::optional<scene::AtlasTile>> TestAtlas::get_or_insert_with(const AtlasKey& key, AtlasBuild build) {
  std::lock_guard guard(m_lock);
  if (m_keep_requests) m_requests.push_back(key);
  if (auto found = m_tiles.find(key); found != m_tiles.end()) return std::optional(found->second);
  auto built = build();
  if (!built) return xstd::Result<std::optional<scene::AtlasTile>>(std::move(built).error());
  if (!built->has_value()) return std::optional<scene::AtlasTile>();
  const AtlasPixels& pixels = **built;
  auto tile = allocate(key.texture_kind, pixels.size);
  if (!tile) return xstd::Error("failed to allocate");
  m_tiles.emplace(key, *tile);
  m_inserts.push_back({key, pixels.size, pixels.bytes.size(), *tile,
                       key.kind == AtlasKey::Kind::Glyph ? std::vector<std::uint8_t>() : pixels.bytes});
  return tile;
}

void TestAtlas::remove(const AtlasKey& key) {
  std::lock_guard guard(m_lock);
  m_removals.push_back(key);
  if (m_tiles.erase(key) > 0) ++m_generation;
}

std::uint64_t TestAtlas::generation() const {
  std::lock_guard guard(m_lock);
  return m_generation;
}

void TestAtlas::keep_requests(bool keep) {
  std::lock_guard guard(m_lock);
  m_keep_requests = keep;
  if (!keep) m_requests.clear();
}

std::vector<AtlasKey> TestAtlas::requests() const {
  std::lock_guard guard(m_lock);
  return m_requests;
}
std::vector<TestAtlas::Insert> TestAtlas::inserts() const {
  std::lock_guard guard(m_lock);
  return m_inserts;
}
std::vector<AtlasKey> TestAtlas::removals() const {
  std::lock_guard guard(m_lock);
  return m_removals;
}
std::size_t TestAtlas::live_tiles() const {
  std::lock_guard guard(m_lock);
  return m_tiles.size();
}

}  // namespace loom_testing

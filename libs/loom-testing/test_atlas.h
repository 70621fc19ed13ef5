#pragma once
// TestAtlas: a sprite atlas in memory that records what it was asked. Tiles
// are packed on shelves of 1024 × 1024 textures per kind, as a renderer
// would; the pixels of SVG and image tiles are kept for the test to read,
// of glyphs only their count.

#include <mutex>
#include <unordered_map>
#include <vector>

#include "loom/platform/atlas.h"

// NOTE: the doubles implement the platform interfaces and speak their types.
namespace loom::action {}
namespace loom::app {}
namespace loom::executor {}
namespace loom::keyboard {}
namespace loom::keymap {}
namespace loom::menu {}
namespace loom::scene {}
namespace loom::text {}
namespace loom::window {}

namespace loom_testing {

using namespace loom::platform;
namespace action = loom::action;
namespace app = loom::app;
namespace executor = loom::executor;
namespace geometry = loom::geometry;
namespace keyboard = loom::keyboard;
namespace keymap = loom::keymap;
namespace menu = loom::menu;
namespace scene = loom::scene;
namespace text = loom::text;
namespace window = loom::window;

class TestAtlas final : public PlatformAtlas {
 public:
  struct Insert {
    AtlasKey key;
    geometry::Size<geometry::DevicePixels> size;
    std::size_t byte_count;
    scene::AtlasTile tile;
    std::vector<std::uint8_t> bytes;  // SVG and image tiles only
  };

  xstd::Result<std::optional<scene::AtlasTile>> get_or_insert_with(const AtlasKey& key, AtlasBuild build) override;
  void remove(const AtlasKey& key) override;
  std::uint64_t generation() const override;

  // Every key asked for, hits included, in order (while kept).
  std::vector<AtlasKey> requests() const;
  // A benchmark drawing for minutes keeps no log that grows each frame.
  void keep_requests(bool keep);
  // Every tile built, in order.
  std::vector<Insert> inserts() const;
  std::vector<AtlasKey> removals() const;
  std::size_t live_tiles() const;

 private:
  struct Shelf {
    std::int32_t y;
    std::int32_t height;
    std::int32_t x;
  };
  struct Texture {
    std::vector<Shelf> shelves;
    std::int32_t next_y { 0 };
  };
  std::optional<scene::AtlasTile> allocate(AtlasTextureKind kind, geometry::Size<geometry::DevicePixels> size);

  mutable std::mutex m_lock;
  std::unordered_map<AtlasKey, scene::AtlasTile, AtlasKeyHash> m_tiles;
  std::vector<Texture> m_textures[3];
  std::uint32_t m_next_tile_id { 0 };
  std::vector<AtlasKey> m_requests;
  bool m_keep_requests { true };
  std::vector<Insert> m_inserts;
  std::vector<AtlasKey> m_removals;
  std::uint64_t m_generation { 0 };
};

}  // namespace loom_testing

#pragma once
// GlAtlas: a window renderer's sprite atlas over GL textures (GL_R8 for
// monochrome tiles, GL_RGBA8 for polychrome and subpixel ones). Painters on
// any thread insert tiles; their pixels wait in a queue until the main
// thread uploads them before the next draw, so a tile is never drawn before
// its pixels are there. Textures are also created and deleted only there.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "loom/platform/atlas.h"
#include "loom-linux/renderer/shelf_allocator.h"

namespace loom_linux::renderer {

// A texture as a sprite batch binds it.
struct AtlasTextureView {
  std::uint32_t texture { 0 };
  std::int32_t width { 0 };
  std::int32_t height { 0 };
};

class GlAtlas final : public loom::platform::PlatformAtlas {
 public:
  static constexpr std::int32_t kMinTextureSize = 1024;
  static constexpr std::int32_t kMaxTextureSize = 16384;

  // `max_texture_size`: the driver's limit, when below 16384.
  explicit GlAtlas(std::int32_t max_texture_size = kMaxTextureSize);
  ~GlAtlas() override;

  xstd::Result<std::optional<loom::scene::AtlasTile>> get_or_insert_with(const loom::platform::AtlasKey& key,
                                                                        loom::platform::AtlasBuild build) override;
  void remove(const loom::platform::AtlasKey& key) override;
  std::uint64_t generation() const override { return m_generation.load(std::memory_order_acquire); }
  // Moves on whenever a texture goes: its slot's next texture takes its id
  // and starts its tiles over, so a sprite record may then mean other pixels.
  std::uint64_t texture_epoch() const { return m_texture_epoch.load(std::memory_order_acquire); }

  // ---- Main thread, GL context current
  // Deletes textures freed since the last call, creates new ones and
  // uploads every queued tile.
  void upload_pending();
  // The texture of a sprite batch; it must exist (else the program stops).
  AtlasTextureView texture_view(loom::scene::TextureId id) const;
  // The old context is current: deletes every texture and forgets every
  // tile; keys are built again on their next use.
  void handle_device_lost();

  // ---- Inspection
  struct TextureInfo {
    loom::scene::TextureId id;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t live_tiles;
  };
  std::vector<TextureInfo> textures() const;
  std::size_t pending_uploads() const;
  // Bytes of all textures, as allocated.
  std::size_t texture_bytes() const;

 private:
  struct Texture {
    ShelfAllocator allocator;
    loom::scene::TextureId id;
    std::int32_t width;
    std::int32_t height;
    std::uint64_t serial;  // tells a reused slot's textures apart
    std::uint32_t gl_texture { 0 };
    std::uint32_t live_tiles { 0 };
  };
  struct Kind {
    std::vector<std::optional<Texture>> slots;
    std::vector<std::uint32_t> free_slots;
  };
  struct Upload {
    loom::scene::TextureId id;
    std::uint64_t serial;
    loom::scene::AtlasTile tile;
    std::vector<std::uint8_t> bytes;
  };

  std::optional<loom::scene::AtlasTile> place(loom::platform::AtlasTextureKind kind, std::int32_t width,
                                              std::int32_t height);
  void drop_texture(Texture& texture);

  mutable std::mutex m_lock;
  std::int32_t m_max_size;
  Kind m_kinds[3];
  std::unordered_map<loom::platform::AtlasKey, loom::scene::AtlasTile, loom::platform::AtlasKeyHash> m_tiles;
  std::vector<Upload> m_uploads;
  std::vector<std::uint32_t> m_dead_textures;  // GL names to delete on the main thread
  std::uint64_t m_next_serial { 1 };
  std::atomic<std::uint64_t> m_generation { 0 };
  std::atomic<std::uint64_t> m_texture_epoch { 0 };
};

// Bytes per pixel of a kind: 1 monochrome, 4 otherwise.
std::size_t atlas_bytes_per_pixel(loom::platform::AtlasTextureKind kind);

}  // namespace loom_linux::renderer

/*
 * Packs keyed pixel tiles into shared textures and hands back where each one sits. An insert looks
 * the key up, else builds the pixels, finds room for them without touching GL and queues the
 * bytes; upload_pending later deletes dead textures, creates new ones and copies the queue in.
 * Removal counts a texture's tiles down and drops it with the last one. One mutex guards the tile
 * map, slots and queues, while two atomic counters let readers notice removed tiles and dropped
 * textures without taking it.
 */
#include "loom-linux/renderer/gl_atlas.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom_linux::renderer {

using loom::platform::AtlasTextureKind;
using loom::scene::AtlasTile;

namespace {
constexpr const char* kTarget = "loom_linux::gl_atlas";
}

std::size_t atlas_bytes_per_pixel(AtlasTextureKind kind) { return kind == AtlasTextureKind::Monochrome ? 1 : 4; }

GlAtlas::GlAtlas(std::int32_t max_texture_size) : m_max_size(std::min(max_texture_size, kMaxTextureSize)) {}

GlAtlas::~GlAtlas() = default;

// The lock is held while `build` runs, so two threads asking for one key build it once, and
// `build` must not call back into this atlas. Errors and empty results are not remembered: the
// next call builds again.
xstd::Result<std::optional<AtlasTile>> GlAtlas::get_or_insert_with(const loom::platform::AtlasKey& key,
                                                                  loom::platform::AtlasBuild build) {
  std::lock_guard guard(m_lock);
  if (auto found = m_tiles.find(key); found != m_tiles.end()) return std::optional(found->second);
  // The kind indexes m_kinds, which has three entries.
  if (std::uint32_t(key.texture_kind) > 2) return xstd::error("unknown atlas texture kind");
  auto built = build();
  if (!built) return xstd::Result<std::optional<AtlasTile>>(std::move(built).error());
  if (!built->has_value()) return std::optional<AtlasTile>();
  loom::platform::AtlasPixels& pixels = **built;
  const std::int32_t w = pixels.size.width.value, h = pixels.size.height.value;
  if (w < 0 || h < 0 || w > m_max_size || h > m_max_size) return xstd::error("failed to allocate");
  // Fewer bytes than the size asks for would be read past their end.
  if (pixels.bytes.size() < std::size_t(w) * std::size_t(h) * atlas_bytes_per_pixel(key.texture_kind))
    return xstd::error("atlas pixels are fewer than their size needs");
  auto tile = place(key.texture_kind, w, h);
  if (!tile) return xstd::error("failed to allocate");
  const auto& texture = *m_kinds[std::size_t(key.texture_kind)].slots[tile->texture_id.index];
  // A tile without area keeps its place and key but has nothing to upload. The serial ties the
  // pixels to this very texture, in case its slot is reused before the upload.
  if (w > 0 && h > 0) m_uploads.push_back({tile->texture_id, texture.serial, *tile, std::move(pixels.bytes)});
  m_tiles.emplace(key, *tile);
  return tile;
}

// The caller holds m_lock. Tries the live textures from the highest slot down, then opens a new
// one; nullopt means that even a fresh texture had no room.
std::optional<AtlasTile> GlAtlas::place(AtlasTextureKind kind, std::int32_t width, std::int32_t height) {
  Kind& list = m_kinds[std::size_t(kind)];
  auto tile_of = [&](Texture& texture, ShelfAllocation at) {
    ++texture.live_tiles;
    return AtlasTile {texture.id, at.id, 0, at.x, at.y, width, height};
  };
  for (std::size_t i = list.slots.size(); i-- > 0;) {
    if (!list.slots[i]) continue;
    if (auto at = list.slots[i]->allocator.allocate(width, height)) return tile_of(*list.slots[i], *at);
  }
  // A texture is at least 1024 on each side and grows to fit a larger tile: 300 × 2000 opens one
  // of 1024 × 2000. The clamp needs m_max_size to be no less than kMinTextureSize.
  const std::int32_t tw = std::clamp(width, kMinTextureSize, m_max_size);
  const std::int32_t th = std::clamp(height, kMinTextureSize, m_max_size);
  std::uint32_t slot;
  // Tiles name their texture by slot index, so freed slots are refilled in place and the others
  // never shift.
  if (!list.free_slots.empty()) {
    slot = list.free_slots.back();
    list.free_slots.pop_back();
  } else {
    slot = std::uint32_t(list.slots.size());
    list.slots.emplace_back();
  }
  // gl_texture stays 0 here, which is how upload_pending knows that the texture must still be
  // created.
  list.slots[slot].emplace(Texture {ShelfAllocator(tw, th), {slot, std::uint32_t(kind)}, tw, th, m_next_serial++});
  auto at = list.slots[slot]->allocator.allocate(width, height);
  if (!at) {
    list.slots[slot].reset();
    list.free_slots.push_back(slot);
    return std::nullopt;
  }
  return tile_of(*list.slots[slot], *at);
}

// Only queues the GL name, because remove may run on a thread without the context. The caller
// holds m_lock and empties the slot afterwards.
void GlAtlas::drop_texture(Texture& texture) {
  if (texture.gl_texture) m_dead_textures.push_back(texture.gl_texture);
  texture.gl_texture = 0;
  m_texture_epoch.fetch_add(1, std::memory_order_acq_rel);
}

// An unknown key changes nothing. The tile's area is not given back to the allocator: with two
// live tiles, removing one just lowers the count to 1, and removing the second frees the whole
// texture.
void GlAtlas::remove(const loom::platform::AtlasKey& key) {
  std::lock_guard guard(m_lock);
  auto found = m_tiles.find(key);
  if (found == m_tiles.end()) return;
  const AtlasTile tile = found->second;
  m_tiles.erase(found);
  m_generation.fetch_add(1, std::memory_order_acq_rel);
  if (tile.texture_id.kind >= 3) return;
  Kind& list = m_kinds[tile.texture_id.kind];
  if (tile.texture_id.index >= list.slots.size() || !list.slots[tile.texture_id.index]) return;
  Texture& texture = *list.slots[tile.texture_id.index];
  if (--texture.live_tiles > 0) return;
  drop_texture(texture);
  list.slots[tile.texture_id.index].reset();
  list.free_slots.push_back(tile.texture_id.index);
}

// The order matters: creating textures before the queue is walked gives each live slot a GL name
// for its uploads to bind.
void GlAtlas::upload_pending() {
  std::lock_guard guard(m_lock);
  if (!m_dead_textures.empty()) {
    glDeleteTextures(GLsizei(m_dead_textures.size()), m_dead_textures.data());
    m_dead_textures.clear();
  }
  for (std::size_t k = 0; k < 3; ++k) {
    for (auto& slot : m_kinds[k].slots) {
      if (!slot || slot->gl_texture) continue;
      const bool mono = AtlasTextureKind(k) == AtlasTextureKind::Monochrome;
      glGenTextures(1, &slot->gl_texture);
      glBindTexture(GL_TEXTURE_2D, slot->gl_texture);
      // The null pointer allocates storage without filling it; the tiles are written below.
      glTexImage2D(GL_TEXTURE_2D, 0, mono ? GL_R8 : GL_RGBA8, slot->width, slot->height, 0, mono ? GL_RED : GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
      // GL's default minifying filter expects mipmaps, and without them this single-level texture
      // would be incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      XLOG_DEBUG(kTarget, "created atlas texture {} of kind {}, {} × {}", slot->id.index, k, slot->width,
                 slot->height);
    }
  }
  // Rows are tightly packed. With GL's default alignment of 4, a monochrome tile 5 pixels wide
  // would be read at 8 bytes a row instead of 5.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const Upload& upload : m_uploads) {
    const auto kind = AtlasTextureKind(upload.id.kind);
    const auto& slots = m_kinds[upload.id.kind].slots;
    // A texture freed (or its slot reused) since the insert takes nothing.
    if (upload.id.index >= slots.size() || !slots[upload.id.index] || slots[upload.id.index]->serial != upload.serial)
      continue;
    glBindTexture(GL_TEXTURE_2D, slots[upload.id.index]->gl_texture);
    // Polychrome pixels come as straight-alpha BGRA, subpixel ones as RGBA.
    const GLenum format = kind == AtlasTextureKind::Monochrome ? GL_RED
                          : kind == AtlasTextureKind::Polychrome ? GL_BGRA
                                                                 : GL_RGBA;
    glTexSubImage2D(GL_TEXTURE_2D, 0, upload.tile.x, upload.tile.y, upload.tile.width, upload.tile.height, format,
                    GL_UNSIGNED_BYTE, upload.bytes.data());
  }
  m_uploads.clear();
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A texture that has a slot but no GL name yet also counts as missing, so upload_pending must run
// between an insert and this call.
AtlasTextureView GlAtlas::texture_view(loom::scene::TextureId id) const {
  std::lock_guard guard(m_lock);
  if (id.kind >= 3 || id.index >= m_kinds[id.kind].slots.size() || !m_kinds[id.kind].slots[id.index] ||
      !m_kinds[id.kind].slots[id.index]->gl_texture)
    xstd::panic("atlas texture view of a missing texture");
  const Texture& texture = *m_kinds[id.kind].slots[id.index];
  return {texture.gl_texture, texture.width, texture.height};
}

// Deletes the GL names at once instead of leaving them for upload_pending, since the next call
// there may have another context. Slot numbers start again from 0, but serials carry on.
void GlAtlas::handle_device_lost() {
  std::lock_guard guard(m_lock);
  for (Kind& kind : m_kinds) {
    for (auto& slot : kind.slots) {
      if (slot) drop_texture(*slot);
    }
    kind.slots.clear();
    kind.free_slots.clear();
  }
  if (!m_dead_textures.empty()) glDeleteTextures(GLsizei(m_dead_textures.size()), m_dead_textures.data());
  m_dead_textures.clear();
  m_uploads.clear();
  m_tiles.clear();
  m_generation.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<GlAtlas::TextureInfo> GlAtlas::textures() const {
  std::lock_guard guard(m_lock);
  std::vector<TextureInfo> out;
  for (const Kind& kind : m_kinds) {
    for (const auto& slot : kind.slots) {
      if (slot) out.push_back({slot->id, slot->width, slot->height, slot->live_tiles});
    }
  }
  return out;
}

// Uploads whose texture has since been dropped still count until upload_pending clears the queue.
std::size_t GlAtlas::pending_uploads() const {
  std::lock_guard guard(m_lock);
  return m_uploads.size();
}

// Counts textures from the moment they get a slot, even before GL has them: 1024 × 1024 is 1 MiB
// in monochrome and 4 MiB in the other kinds.
std::size_t GlAtlas::texture_bytes() const {
  std::lock_guard guard(m_lock);
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    for (const auto& slot : m_kinds[k].slots) {
      if (slot) bytes += std::size_t(slot->width) * std::size_t(slot->height) * atlas_bytes_per_pixel(AtlasTextureKind(k));
    }
  }
  return bytes;
}

}  // namespace loom_linux::renderer

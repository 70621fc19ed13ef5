/*
 * Checks atlas packing and tile lifetime, mostly through the data the atlas returns and once
 * through texels read back from GL. The shelf allocator is tried alone first; the other tests pass
 * the atlas a key and a builder callback and then look at the tile, the error or the texture list
 * that results. An insert only queues its pixels; the thread that owns the GL context must call
 * upload_pending before the texture can be sampled. Removing tiles and losing the device are
 * followed by fresh inserts, which show what the atlas has forgotten.
 */
#include "loom-linux/renderer/gl_atlas.h"

#include <thread>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "loom-linux/renderer/shelf_allocator.h"
#include "loom-linux/tests/gl_fixture.h"

namespace loom_linux::renderer {
namespace {

using loom::platform::AtlasKey;
using loom::platform::AtlasPixels;
using loom::platform::AtlasTextureKind;

// Keeps the two kinds inside a key consistent: polychrome gives an Image key, while monochrome and
// subpixel give a Glyph key.
AtlasKey key(std::string params, AtlasTextureKind kind = AtlasTextureKind::Monochrome) {
  return {kind == AtlasTextureKind::Polychrome ? AtlasKey::Kind::Image : AtlasKey::Kind::Glyph, kind,
          std::move(params)};
}

// Returns a builder that the atlas may run later, so everything is captured by value. Only the
// pointer in `calls` is copied, and the counter it points to must outlive the builder. The count
// goes up when the atlas runs the builder, not when this helper is called, which lets a test tell
// a cache hit from a rebuild.
loom::platform::AtlasBuild pixels(std::int32_t w, std::int32_t h, AtlasTextureKind kind, int* calls = nullptr,
                                  std::uint8_t value = 255) {
  return [=]() -> xstd::Result<std::optional<AtlasPixels>> {
    if (calls) ++*calls;
    AtlasPixels p;
    p.size = {loom::geometry::DevicePixels {w}, loom::geometry::DevicePixels {h}};
    p.bytes.assign(std::size_t(w) * std::size_t(h) * atlas_bytes_per_pixel(kind), value);
    return std::optional(std::move(p));
  };
}

TEST(ShelfAllocator, SimilarHeightsShareAShelfAndFullTexturesRefuse) {
  ShelfAllocator allocator(64, 32);
  auto a = allocator.allocate(30, 10);
  auto b = allocator.allocate(30, 14);  // the same 16-high bucket
  // The first two take 60 of the 64 columns, so 30 more cannot fit beside them and the next shelf
  // starts at y = 16.
  auto c = allocator.allocate(30, 9);   // no room left on that shelf: a new one
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->y, 0);
  EXPECT_EQ(b->x, 30);
  EXPECT_EQ(b->y, 0);
  EXPECT_EQ(c->x, 0);
  EXPECT_EQ(c->y, 16);
  EXPECT_NE(a->id, b->id);
  // One column wider than the whole texture.
  EXPECT_FALSE(allocator.allocate(65, 1));
  // Two 16-high shelves already use all 32 rows: 17 rows fit neither of them, and there is no
  // height left for a third.
  EXPECT_FALSE(allocator.allocate(10, 17));
  // Heights round up to a bucket: 1 becomes 8, 64 is already a bucket and stays, 65 goes on to 96.
  EXPECT_EQ(shelf_bucket(1), 8);
  EXPECT_EQ(shelf_bucket(64), 64);
  EXPECT_EQ(shelf_bucket(65), 96);
}

TEST(GlAtlas, SameKeyBuildsOnceAndNothingLeavesNoTrace) {
  GlAtlas atlas;
  int calls = 0;
  auto first = atlas.get_or_insert_with(key("a"), pixels(8, 8, AtlasTextureKind::Monochrome, &calls));
  auto second = atlas.get_or_insert_with(key("a"), pixels(8, 8, AtlasTextureKind::Monochrome, &calls));
  ASSERT_TRUE(first.ok() && second.ok());
  // Both builders share one counter, so 1 means the second lookup was answered without running its
  // builder.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(**first, **second);
  EXPECT_EQ((*first)->width, 8);

  int empty_calls = 0;
  // An empty optional is a success without a tile. It is not remembered, so the same key runs the
  // builder again and the count reaches 2.
  auto nothing = [&]() -> xstd::Result<std::optional<AtlasPixels>> {
    ++empty_calls;
    return std::optional<AtlasPixels>();
  };
  EXPECT_FALSE(atlas.get_or_insert_with(key("empty"), nothing).value().has_value());
  EXPECT_FALSE(atlas.get_or_insert_with(key("empty"), nothing).value().has_value());
  EXPECT_EQ(empty_calls, 2);

  auto failing = atlas.get_or_insert_with(key("bad"), []() -> xstd::Result<std::optional<AtlasPixels>> {
    return xstd::error("no glyph");
  });
  ASSERT_TRUE(failing.is_error());
  EXPECT_EQ(failing.error().display(), "no glyph");
  // Removing an unknown key has to be a quiet no-op; returning from the call is the whole check.
  atlas.remove(key("never inserted"));
}

TEST(GlAtlas, TextureSizesFollowTheRequestWithin1024And16384) {
  GlAtlas atlas;
  auto wide = atlas.get_or_insert_with(key("wide", AtlasTextureKind::Polychrome),
                                       pixels(2000, 10, AtlasTextureKind::Polychrome));
  ASSERT_TRUE(wide.ok()) << wide.error().display();
  ASSERT_EQ(atlas.textures().size(), 1u);
  // A side longer than 1024 is taken as asked, and a shorter one is raised to 1024: 2000 × 10
  // gives 2000 × 1024.
  EXPECT_EQ(atlas.textures()[0].width, 2000);
  EXPECT_EQ(atlas.textures()[0].height, 1024);
  EXPECT_EQ((*wide)->texture_id.kind, 1u);

  int calls = 0;
  auto huge = atlas.get_or_insert_with(key("huge", AtlasTextureKind::Polychrome),
                                       [&]() -> xstd::Result<std::optional<AtlasPixels>> {
                                         // The size is known only once the builder has run, so the
                                         // refusal comes after exactly one call. 20000 is above
                                         // the 16384 limit on both sides.
                                         ++calls;
                                         AtlasPixels p;
                                         p.size = {loom::geometry::DevicePixels {20000},
                                                   loom::geometry::DevicePixels {20000}};
                                         return std::optional(std::move(p));
                                       });
  ASSERT_TRUE(huge.is_error());
  EXPECT_EQ(huge.error().display(), "failed to allocate");
  EXPECT_EQ(calls, 1);

  // Fewer bytes than the size needs are refused, not read past.
  auto short_rows = atlas.get_or_insert_with(key("short"), [] {
    AtlasPixels p;
    p.size = {loom::geometry::DevicePixels {4}, loom::geometry::DevicePixels {4}};
    // A 4 × 4 monochrome tile needs 16 bytes at one byte per pixel, so 15 is one short.
    p.bytes.resize(15);
    return xstd::Result<std::optional<AtlasPixels>>(std::optional(std::move(p)));
  });
  EXPECT_TRUE(short_rows.is_error());
}

TEST(GlAtlas, ATextureGoesWithItsLastTileAndItsSlotIsReused) {
  GlAtlas atlas;
  auto a = atlas.get_or_insert_with(key("a"), pixels(1024, 1000, AtlasTextureKind::Monochrome)).value();
  // After 1000 rows only 24 of the first texture's 1024 remain, so the second tile opens texture
  // 1.
  auto b = atlas.get_or_insert_with(key("b"), pixels(1024, 1000, AtlasTextureKind::Monochrome)).value();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->texture_id.index, 0u);
  EXPECT_EQ(b->texture_id.index, 1u);
  // This was the only tile in texture 0, so the texture goes too. The other one keeps index 1, and
  // the free slot 0 is what the next insert receives.
  atlas.remove(key("a"));
  EXPECT_EQ(atlas.textures().size(), 1u);
  auto c = atlas.get_or_insert_with(key("c"), pixels(1024, 1000, AtlasTextureKind::Monochrome)).value();
  EXPECT_EQ(c->texture_id.index, 0u);
  // Kinds keep lists of their own.
  auto d = atlas.get_or_insert_with(key("d", AtlasTextureKind::Subpixel), pixels(4, 4, AtlasTextureKind::Subpixel));
  EXPECT_EQ(d.value()->texture_id, (loom::scene::TextureId {0, 2}));
}

TEST(GlAtlas, InsertsFromOtherThreadsWaitForTheMainThreadUpload) {
  // Makes the context current on this thread; the painter thread below has none, so its insert can
  // only queue the pixels.
  testing_gl::devices();
  GlAtlas atlas;
  std::optional<loom::scene::AtlasTile> tile;
  std::thread painter([&] {
    tile = atlas.get_or_insert_with(key("g"), pixels(3, 2, AtlasTextureKind::Monochrome, nullptr, 200)).value();
  });
  // The join must come before `tile` is read, since the painter thread writes it without a lock.
  painter.join();
  ASSERT_TRUE(tile);
  EXPECT_EQ(atlas.pending_uploads(), 1u);
  atlas.upload_pending();
  EXPECT_EQ(atlas.pending_uploads(), 0u);
  const AtlasTextureView view = atlas.texture_view(tile->texture_id);
  ASSERT_NE(view.texture, 0u);
  EXPECT_EQ(view.width, 1024);

  // Read the texture back through a frame buffer.
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, view.texture, 0);
  std::uint8_t texels[4 * 4 * 4] {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads 4 × 3 pixels for a 3 × 2 tile, so one column and one row beyond it show whether the
  // upload spilled over. A texel's red byte is at (row * 4 + column) * 4.
  glReadPixels(tile->x, tile->y, 4, 3, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  EXPECT_EQ(texels[0], 200);             // inside the tile
  EXPECT_EQ(texels[2 * 4], 200);         // its third column
  EXPECT_EQ(texels[3 * 4], 0);           // past its width
  EXPECT_EQ(texels[(4 * 2) * 4], 0);     // past its height

  // A device loss forgets every tile: the key is built again.
  atlas.handle_device_lost();
  EXPECT_TRUE(atlas.textures().empty());
  int calls = 0;
  ASSERT_TRUE(atlas.get_or_insert_with(key("g"), pixels(3, 2, AtlasTextureKind::Monochrome, &calls)).ok());
  EXPECT_EQ(calls, 1);
  atlas.handle_device_lost();
}

TEST(GlAtlasDeathTest, AMissingTextureViewStops) {
  GlAtlas atlas;
  // The atlas is empty, so index 3 cannot exist. The statement runs in a child process, whose
  // error output must match the text.
  EXPECT_DEATH((void)atlas.texture_view({3, 0}), "atlas texture view of a missing texture");
}

}  // namespace
}  // namespace loom_linux::renderer

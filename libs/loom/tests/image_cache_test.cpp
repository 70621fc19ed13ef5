// Image caches offered to img elements: the element's own, or the one a div
// above offers to its subtree; resources resolved through one never enter
// the app's asset tasks.

#include "loom/image/image_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/components/img.h"
#include "loom/image/render_image.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using image::ImageCacheHandle;
using image::ImageSource;
using window::Window;

// The cache's entity.
struct CacheState {};

// Each cache answers with an image of its own width and records what it
// was asked for.
struct Cache {
  // Doubles as the cache's signature: a painted sprite this wide shows which cache answered.
  std::uint32_t width;
  // Shared with the closures that handle() makes, so a test can read the requests after the
  // handles have gone into the element tree.
  std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();

  ImageCacheHandle handle(app::App& app) const {
    auto entity = app.new_entity<CacheState>([](app::Context<CacheState>&) { return CacheState {}; });
    // Two rows of four-byte pixels, hence width * 2 * 4 bytes; their value plays no part in the
    // tests.
    auto image = image::RenderImage::make({{width, 2, std::vector<std::uint8_t>(std::size_t(width) * 2 * 4, 9), {0, 1}}}, 1.0f);
    // Captures the log pointer by value, not `this`. It answers at once with a loaded image, so a
    // frame never has to wait for a resource.
    return ImageCacheHandle(entity, [asked = asked, image](const ImageCacheHandle& self, const image::ImageResource& r,
                                                           Window&, app::App&) {
      if (self.entity().empty()) ADD_FAILURE() << "the handle lost its entity";
      asked->push_back(std::string(r.text.view()));
      return std::optional(image::ImageLoadResult::success(image));
    });
  }
};

class ImageCacheTest : public ::testing::Test {
 protected:
  // The painted widths of the frame's images, in order.
  std::vector<float> draw(std::function<element::AnyElement(Window&, app::App&)> build) {
    *t.root = std::move(build);
    // The redraw is asked for after the root is replaced and before the frame is simulated, so
    // that the frame draws the new tree.
    t.update([](Window& w, app::App&) { w.request_redraw(); });
    t.platform_window().simulate_frame();
    std::vector<float> widths;
    for (const auto& sprite : t.platform_window().last_scene().polychrome_sprites())
      widths.push_back(sprite.bounds.size.width.value);
    return widths;
  }
  // The app can be reached only inside an update, so the count is carried out through a local.
  std::size_t asset_task_count() {
    std::size_t n = 0;
    t.cx.update([&](app::App& app) { n = app.asset_tasks().size(); });
    return n;
  }
  ViewWindow t;
  // Three different widths, so that the painted sizes alone tell the caches apart.
  Cache outer {10};
  Cache inner {20};
  Cache own {30};
};

// Image d comes after the inner div and must be 10 wide again, which shows that an inner cache
// ends with its subtree. The requests of the outer cache come as a, d, a, d and not a, a, d, d
// because the whole tree is laid out before any of it is painted.
TEST_F(ImageCacheTest, ImgElementsTakeTheirOwnCacheElseTheInnermostDivsCache) {
  auto widths = draw([&](Window&, app::App& app) {
    // The handles are copied into the provider lambdas with [=], since those travel with the
    // returned element and these locals do not.
    auto outer_cache = outer.handle(app);
    auto inner_cache = inner.handle(app);
    auto own_cache = own.handle(app);
    return components::div()
        .with_image_cache_provider([=](Window&, app::App&) { return std::optional(outer_cache); })
        .child(components::img(ImageSource::url("https://example.com/a.png")).into_element())
        .child(components::div()
                   .with_image_cache_provider([=](Window&, app::App&) { return std::optional(inner_cache); })
                   .child(components::img(ImageSource::asset("images/b.png")).into_element())
                   .child(components::img(ImageSource::file("/tmp/c.png")).with_image_cache(own_cache).into_element())
                   .into_element())
        .child(components::img(ImageSource::url("https://example.com/d.png")).into_element())
        .into_element();
  });
  EXPECT_EQ(widths, (std::vector<float> {10, 20, 30, 10}));
  // Each asked during layout and again during paint.
  EXPECT_EQ(*outer.asked, (std::vector<std::string> {"https://example.com/a.png", "https://example.com/d.png",
                                                     "https://example.com/a.png", "https://example.com/d.png"}));
  EXPECT_EQ(*inner.asked, (std::vector<std::string> {"images/b.png", "images/b.png"}));
  EXPECT_EQ(*own.asked, (std::vector<std::string> {"/tmp/c.png", "/tmp/c.png"}));
  EXPECT_EQ(asset_task_count(), 0u);
  // Once the frame is over no cache is left set on the window, so nothing leaks into the next one.
  t.update([](Window& w, app::App&) { EXPECT_EQ(w.image_cache(), nullptr); });
}

TEST_F(ImageCacheTest, BytesDecodedImagesAndImgsOutsideTheDivNeverUseIt) {
  // An image that is already decoded has nothing to load, so it accounts for neither a cache
  // request nor an asset task.
  auto decoded = image::RenderImage::make({{40, 2, std::vector<std::uint8_t>(40 * 2 * 4, 1), {0, 1}}}, 1.0f);
  // The widths are ignored here: the three bytes given as a PNG are no real picture, and what
  // counts is who was asked to load them.
  draw([&](Window&, app::App& app) {
    auto cache = outer.handle(app);
    return components::div()
        .child(components::div()
                   .with_image_cache_provider([=](Window&, app::App&) { return std::optional(cache); })
                   .child(components::img(ImageSource::decoded(decoded)).into_element())
                   .child(components::img(ImageSource::bytes(image::EncodedImage::make({1, 2, 3}, image::ImageFormat::Png)))
                              .into_element())
                   .into_element())
        .child(components::img(ImageSource::url("https://example.com/outside.png")).into_element())
        .into_element();
  });
  EXPECT_TRUE(outer.asked->empty());
  EXPECT_EQ(asset_task_count(), 2u);  // the bytes and the URL outside
}

// An empty optional means "no cache from me" and not "no cache at all": the image in the inner div
// is still served by the outer cache and is 10 wide.
TEST_F(ImageCacheTest, AProviderWithoutACacheLeavesTheOuterOne) {
  auto widths = draw([&](Window&, app::App& app) {
    auto cache = outer.handle(app);
    return components::div()
        .with_image_cache_provider([=](Window&, app::App&) { return std::optional(cache); })
        .child(components::div()
                   .with_image_cache_provider([](Window&, app::App&) { return std::optional<ImageCacheHandle> {}; })
                   .child(components::img(ImageSource::url("https://example.com/a.png")).into_element())
                   .into_element())
        .into_element();
  });
  EXPECT_EQ(widths, (std::vector<float> {10}));
}

}  // namespace
}  // namespace loom::tests

/*
 * Checks how encoded bytes become a render image or a typed error, through the resource loader and
 * through the decoding functions called directly. The fixture gives a test app a map-backed asset
 * source and an SVG renderer; a test fills the map, then `load` starts the task inside an app
 * update and blocks on it after the update returns. Loads by URL take the same path once
 * `load_url` has installed an HTTP client. The tests at the end need no app and pin error texts,
 * the trimming of response bodies and the pixel conversion.
 */
#include "loom/image/image_loaders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "default-http-client/default_http_client.h"
#include "image_fixtures.h"
#include "loom/asset/poll_asset.h"
#include "loom-testing/test_app_context.h"
#include "scheduler/block_on.h"
#include "svg_fixtures.h"
#include "testing/http_server.h"
#include "xlog/xlog.h"

namespace loom::tests {
namespace {

using image::ImageFormat;
using image::ImageLoadError;
using image::ImageLoadResult;
using image::ImageResource;
using image::ImageResourceAsset;

// Half opacity makes premultiplied and straight red differ, about 128 against 255, so the pixel
// checks can tell which of the two the loader returns.
constexpr std::string_view kSvg100 =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
    "<rect width='100' height='100' fill='#ff0000' fill-opacity='0.5'/></svg>";

class ImageLoadersTest : public ::testing::Test {
 protected:
  PinnedSvgFonts fonts;
  // Shared with the app, so entries a test adds to the map after construction are found by later
  // loads.
  std::shared_ptr<MapAssetSource> assets = std::make_shared<MapAssetSource>();
  // Built from `fonts` and `assets`; members are initialized in declaration order, so it must stay
  // below both.
  svg::SvgRenderer renderer = fonts.renderer(assets);
  loom_testing::TestAppContext cx;

  ImageLoadersTest() {
    cx.update([&](app::App& app) {
      app.set_asset_source(assets);
      app.set_svg_renderer(renderer);
    });
  }
  // Runs the resource load to its end, off the app's executors.
  ImageLoadResult load(ImageResource resource) {
    executor::Task<ImageLoadResult> task;
    cx.update([&](app::App& app) { task = ImageResourceAsset::load(std::move(resource), app); });
    // Waiting happens outside the update callback, so the app is not held in an update while the
    // load runs.
    return scheduler::block_on(std::move(task));
  }
  ImageLoadResult load_url(testing_support::HttpServer& server, std::string_view path) {
    default_http_client::DefaultHttpClientOptions options;
    // Sets the proxy environment explicitly to a default-constructed one instead of leaving the
    // option unset.
    options.proxy_environment = default_http_client::ProxyEnvironment {};
    auto client = default_http_client::DefaultHttpClient::create(std::move(options));
    // The client has to be in the app before `load` starts the task that fetches with it.
    cx.update([&](app::App& app) { app.set_http_client(client); });
    return load({ImageResource::Kind::Url, xstd::SharedString(server.url(path))});
  }
};

TEST_F(ImageLoadersTest, TheBytesDecideTheFormatNotTheName) {
  testing_support::TempDir dir;
  const Bytes png = png_file(rgba_picture(3, 2), 3, 2);
  for (const char* name : {"picture.svg", "picture.jpg"}) {
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before the load reads it.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    auto result = load({ImageResource::Kind::File, xstd::SharedString((dir / name).string())});
    ASSERT_TRUE(result.ok()) << result.error->display();
    EXPECT_EQ(result.image->bytes(0).size(), 3u * 2u * 4u);
    EXPECT_EQ(result.image->scale_factor(), 1.0f);
  }
  auto missing = load({ImageResource::Kind::File, xstd::SharedString((dir / "none.png").string())});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error->display(), "IO error: No such file or directory");
}

TEST_F(ImageLoadersTest, EveryFormatDecodesFromAnAsset) {
  const Bytes rgba = rgba_picture(4, 4);
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"a.png", png_file(rgba, 4, 4)},
      {"a.gif", gif_file(4, 4, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 1)}, {0, 0, 2, 2, {2, 2, 2, 2}}})},
      {"a.webp", webp_lossless(rgba, 4, 4)},
      {"b.webp", webp_animation(4, 4, {{9, 9, 9, 255}, {7, 7, 7, 255}}, 30)},
      {"a.tif", tiff_file(rgba, 4, 4)},
      {"a.bmp", bmp32_bitfields(rgba, 4, 4)},
      {"a.ico", ico_file({{4, 4, 32, png_file(rgba, 4, 4)}})},
  };
  for (const auto& [name, bytes] : files) assets->files[name] = std::string(bytes.begin(), bytes.end());
  for (const auto& [name, bytes] : files) {
    auto result = load({ImageResource::Kind::Asset, xstd::SharedString(std::string(name))});
    ASSERT_TRUE(result.ok()) << name << ": " << result.error->display();
    // `||` binds tighter than `?:`, so both animated files expect 2 frames and the others 1.
    const std::size_t frames = name == "a.gif" || name == "b.webp" ? 2 : 1;
    EXPECT_EQ(result.image->frame_count(), frames) << name;
    if (frames == 1) {
      // 4 × 4 pixels of 4 bytes make 64.
      EXPECT_EQ(result.image->bytes(0).size(), 64u) << name;
    }
  }
  // The still formats that keep every bit come back as they were made.
  for (const char* name : {"a.png", "a.webp", "a.bmp", "a.ico"}) {
    auto result = load({ImageResource::Kind::Asset, xstd::SharedString(std::string(name))});
    const auto bytes = result.image->bytes(0);
    // The picture was generated as RGBA while the image holds B, G, R, A, so the source goes
    // through `to_bgra` before the comparison.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), to_bgra(rgba)) << name;
  }
}

// The same 100 px document comes out 100 pixels wide from `decode_image_bytes` and 200 from
// `decode_encoded_image`, both with scale factor 2. Divided by that factor they measure 50 and
// 100, which is the half and the full size of the name.
TEST_F(ImageLoadersTest, SvgDocumentsHaveHalfTheirPixelSizeThroughTheLoaderAndTheirFullSizeThroughTheDecoder) {
  auto loaded = image::decode_image_bytes(as_bytes(kSvg100), renderer);
  ASSERT_TRUE(loaded.ok()) << loaded.error->display();
  EXPECT_EQ(loaded.image->size(0).width.value, 100);
  EXPECT_EQ(loaded.image->scale_factor(), 2.0f);
  // Half-transparent red comes out straight, in B, G, R order.
  const auto px = loaded.image->bytes(0).subspan(0, 4);
  EXPECT_EQ(px[0], 0);
  EXPECT_NEAR(px[2], 255, 1);  // truncated after the division
  // Half of 255 is 127.5, so the tolerance accepts alpha rounded either way.
  EXPECT_NEAR(px[3], 128, 1);

  const std::string svg(kSvg100);
  auto decoded = image::decode_encoded_image(
      *image::EncodedImage::make(Bytes(svg.begin(), svg.end()), ImageFormat::Svg), renderer);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.image->size(0).width.value, 200);
  EXPECT_EQ(decoded.image->scale_factor(), 2.0f);
}

// Input that matches no raster format ends as an SVG error, not as an unknown format. That holds
// for plain words and for zero bytes alike.
TEST_F(ImageLoadersTest, TextThatIsNotSvgIsAnSvgError) {
  auto result = image::decode_image_bytes(as_bytes("just some words"), renderer);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->kind(), ImageLoadError::Kind::Svg);
  // `rfind` with position 0 can match just at the start, so this is a prefix check; the rest of
  // the message is left open.
  EXPECT_EQ(result.error->display().rfind("svg error: ", 0), 0u);
  auto empty = image::decode_image_bytes({}, renderer);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error->kind(), ImageLoadError::Kind::Svg);
  // This document is well formed, so it gets past parsing and fails on its zero width with a
  // message of its own.
  auto zero = image::decode_image_bytes(as_bytes("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='5'/>"), renderer);
  EXPECT_EQ(zero.error->display(), "svg error: SVG has an invalid size");
}

// `decode_encoded_image` goes by the declared format and does not look for a better one: the same
// BMP bytes fail as PNG and succeed as BMP. Its failures have kind `Other`, even for SVG, where
// `decode_image_bytes` reports kind `Svg`.
TEST_F(ImageLoadersTest, DeclaredFormatsAreTrustedAndEveryDecoderFailureIsOther) {
  const Bytes bmp = bmp24(rgba_picture(2, 2, true), 2, 2);
  auto wrong = image::decode_encoded_image(*image::EncodedImage::make(bmp, ImageFormat::Png), renderer);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error->kind(), ImageLoadError::Kind::Other);
  EXPECT_EQ(wrong.error->display().rfind("error: png: ", 0), 0u) << wrong.error->display();
  auto right = image::decode_encoded_image(*image::EncodedImage::make(bmp, ImageFormat::Bmp), renderer);
  EXPECT_TRUE(right.ok());
  auto bad_svg = image::decode_encoded_image(*image::EncodedImage::make(Bytes {'x'}, ImageFormat::Svg), renderer);
  ASSERT_FALSE(bad_svg.ok());
  EXPECT_EQ(bad_svg.error->display().rfind("error: ", 0), 0u);
  const Bytes animated = webp_animation(2, 2, {{1, 1, 1, 255}, {2, 2, 2, 255}}, 10);
  auto first = image::decode_encoded_image(*image::EncodedImage::make(animated, ImageFormat::Webp), renderer);
  ASSERT_TRUE(first.ok());
  // An animated WebP gives a single frame on this path, while the asset loader returns both frames
  // of such a file.
  EXPECT_EQ(first.image->frame_count(), 1u);
}

// Ids grow with each decode even when the bytes are equal. The image element's atlas keys contain
// the id, so two decoded copies do not share a key.
TEST_F(ImageLoadersTest, EachLoadBuildsANewImageId) {
  const Bytes png = png_file(rgba_picture(1, 1), 1, 1);
  auto a = image::decode_image_bytes(png, renderer);
  auto b = image::decode_image_bytes(png, renderer);
  EXPECT_GT(b.image->id(), a.image->id());
}

TEST_F(ImageLoadersTest, AMissingAssetIsLoggedOnOneLine) {
  // Must exist before the load starts, since the line is logged while the load runs.
  xlog::ScopedCapture capture;
  auto result = load({ImageResource::Kind::Asset, xstd::SharedString("images/none.png")});
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(capture.contains("loom::asset::asset_logger",
                               "Failed to load asset: asset error: Embedded resource not found: images/none.png"));
}

TEST_F(ImageLoadersTest, UrlsAreFetchedAndBadStatusesKeepTheFirstLineOfTheBody) {
  testing_support::HttpServer server;
  const Bytes png = png_file(rgba_picture(2, 2), 2, 2);
  // The string is built from an iterator pair, so zero bytes inside the PNG are kept.
  server.route("GET", "/image.png", testing_support::Reply::text(std::string(png.begin(), png.end())));
  server.route("GET", "/moved", testing_support::Reply::redirect("/image.png", 301));
  // The body's first line ends in spaces and a carriage return. Both must be gone from the error
  // text, as must the two lines after it.
  server.route("GET", "/missing", testing_support::Reply::text("<h1>Not here</h1>   \r\nsecond line\nthird", 404));
  server.route("GET", "/broken", testing_support::Reply::text("", 500));
  auto fetched = load_url(server, "/image.png");
  ASSERT_TRUE(fetched.ok()) << fetched.error->display();
  EXPECT_EQ(fetched.image->size(0).width.value, 2);
  auto moved = load_url(server, "/moved");
  ASSERT_TRUE(moved.ok()) << moved.error->display();
  auto missing = load_url(server, "/missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error->display(),
            "unexpected http status for " + server.url("/missing") + ": 404 Not Found, body: <h1>Not here</h1>");
  auto broken = load_url(server, "/broken");
  ASSERT_FALSE(broken.ok());
  // With an empty body the text still ends in `body: `, including the trailing space.
  EXPECT_EQ(broken.error->display(), "unexpected http status for " + server.url("/broken") +
                                         ": 500 Internal Server Error, body: ");
}

// The first pass creates two tasks, one per key, and the second pass must find both again. The
// count therefore stays at 2, and the lookup after each pass reports that nothing new was made.
TEST_F(ImageLoadersTest, ResourcesLoadOncePerKeyThroughTheAssetTasks) {
  const Bytes png = png_file(rgba_picture(2, 2), 2, 2);
  assets->files["same.png"] = std::string(png.begin(), png.end());
  std::vector<std::shared_ptr<const image::RenderImage>> images;
  for (int i = 0; i < 2; ++i) {
    cx.update([&](app::App& app) {
      (void)asset::asset_task<ImageResourceAsset>(app, {ImageResource::Kind::Asset, xstd::SharedString("same.png")});
      // The same path as a file is another key.
      (void)asset::asset_task<ImageResourceAsset>(app, {ImageResource::Kind::File, xstd::SharedString("same.png")});
    });
    // Lets the loads finish, so that `poll` below has a result to dereference.
    cx.run_until_parked();
    cx.update([&](app::App& app) {
      EXPECT_EQ(app.asset_tasks().size(), 2u);
      auto [task, is_new] =
          asset::asset_task<ImageResourceAsset>(app, {ImageResource::Kind::Asset, xstd::SharedString("same.png")});
      EXPECT_FALSE(is_new);
      images.push_back(task.poll()->image);
    });
  }
  // Compares pointers, not pixels: both passes must hand out the very same image object.
  EXPECT_EQ(images[0], images[1]);
}

TEST(ImageLoadErrors, DisplayTexts) {
  EXPECT_EQ(ImageLoadError::other("m").display(), "error: m");
  EXPECT_EQ(ImageLoadError::io("m").display(), "IO error: m");
  EXPECT_EQ(ImageLoadError::asset("m").display(), "asset error: m");
  EXPECT_EQ(ImageLoadError::image("m").display(), "image error: m");
  EXPECT_EQ(ImageLoadError::svg("m").display(), "svg error: m");
  EXPECT_EQ(ImageLoadError::bad_status("u", 404, "b").display(), "unexpected http status for u: 404 Not Found, body: b");
  // 299 has no standard reason phrase, so the number stands alone, without a space before the
  // comma.
  EXPECT_EQ(ImageLoadError::bad_status("u", 299, "").display(), "unexpected http status for u: 299, body: ");
}

TEST(ImageLoadErrors, TheFirstLineOfABody) {
  EXPECT_EQ(image::first_line_of_body("one  \r\ntwo"), "one");
  EXPECT_EQ(image::first_line_of_body(""), "");
  EXPECT_EQ(image::first_line_of_body("only \t"), "only");
  // The byte 0xFF cannot occur in UTF-8 and is replaced by U+FFFD, which is EF BF BD. The space
  // after each escape matters: without it the `b` of `byte` would be read as another hex digit.
  EXPECT_EQ(image::first_line_of_body("bad \xFF byte\n"), "bad \xEF\xBF\xBD byte");
}

// For the first pixel 64 × 255 ÷ 128 = 127.5, cut to 127 and moved to the third byte. A pixel with
// alpha 0 cannot be divided, so its colours are just swapped. An opaque pixel keeps its values.
TEST(ImageLoadErrors, PremultipliedPixelsBecomeStraightBgra) {
  std::vector<std::uint8_t> px = {64, 0, 0, 128, 10, 20, 30, 0, 255, 255, 255, 255};
  image::swap_r_and_b_pa(px);
  EXPECT_EQ(px, (std::vector<std::uint8_t> {0, 0, 127, 128, 30, 20, 10, 0, 255, 255, 255, 255}));
}

}  // namespace
}  // namespace loom::tests

// Glyph rasterising of FtTextSystem: grayscale, subpixel and colour pixels,
// the pixel rules and the text rendering parameters; rasterising and layout
// from four threads at once; a sample image of a line with an emoji.

#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "loom-linux/text/ft_text_system.h"
#include "loom-linux/text/glyph_raster.h"
#include "loom-linux/text/text_rendering_params.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::geometry::Bounds;
using loom::geometry::DevicePixels;
using loom::text::Font;
using loom::text::FontId;
using loom::text::GlyphRun;
using loom::text::LineLayoutRun;
using loom::text::RenderGlyphParams;

// Every test gets a fresh fixture, so faces added in one test do not reach another. fonts must
// stay declared before text_system, whose initialiser calls it; members are also destroyed in
// reverse order, so the text system's pointer goes first.
class FtGlyphRasterTest : public ::testing::Test {
 protected:
  FontId font(const char* family) { return text_system->font_id(Font {.family = xstd::SharedString::from_static(family)}).value(); }
  // Builds a request at 14 px and scale 2, that is 28 device pixels to the em. The pixel variant
  // and the emoji and subpixel flags keep their defaults, and the tests set them afterwards.
  RenderGlyphParams params(FontId id, char32_t character) {
    return {.font_id = id, .glyph_id = text_system->glyph_for_char(id, character).value(), .font_size = 14, .scale_factor = 2};
  }
  // Asks for the bounds first and passes the same bounds on, since rasterize_glyph fills a bitmap
  // of exactly that size. The checks are EXPECT because ASSERT returns without a value and cannot
  // stand in a function that returns one.
  loom::text::RasterizedGlyph raster(const RenderGlyphParams& p) {
    auto bounds = text_system->glyph_raster_bounds(p);
    EXPECT_TRUE(bounds) << bounds.error().display_chain();
    auto glyph = text_system->rasterize_glyph(p, *bounds);
    EXPECT_TRUE(glyph) << glyph.error().display_chain();
    return std::move(glyph).value();
  }

  test_fonts::PinnedFonts fonts;
  std::shared_ptr<FtTextSystem> text_system = fonts.make_text_system();
};

TEST_F(FtGlyphRasterTest, GrayscaleIsOneCoverageByteAPixel) {
  auto p = params(font("IBM Plex Sans"), U'A');
  auto bounds = text_system->glyph_raster_bounds(p).value();
  // 14 px at scale 2: a capital about 20 device pixels tall, above the baseline.
  EXPECT_GT(bounds.size.height.value, 15);
  EXPECT_LT(bounds.size.height.value, 25);
  // The origin is the offset from the baseline to the top row with y growing downwards, so a glyph
  // standing on the baseline has a negative y.
  EXPECT_LT(bounds.origin.y.value, -15);
  auto glyph = raster(p);
  EXPECT_EQ(glyph.size, bounds.size);
  // ASSERT, because the next check dereferences max_element and needs a buffer that holds pixels.
  ASSERT_EQ(glyph.bytes.size(), static_cast<std::size_t>(bounds.size.width.value * bounds.size.height.value));
  EXPECT_EQ(*std::max_element(glyph.bytes.begin(), glyph.bytes.end()), 255);
  // A quarter-pixel shift changes the coverage, not the glyph.
  auto shifted = p;
  // Variants count quarters of a device pixel, as draw_line derives them, so 2 moves the outline
  // by half a pixel.
  shifted.subpixel_variant_x = 2;
  EXPECT_NE(raster(shifted).bytes, glyph.bytes);
}

TEST_F(FtGlyphRasterTest, SubpixelIsFourBytesAPixelEveryFourthZero) {
  auto p = params(font("IBM Plex Sans"), U'W');
  p.subpixel_rendering = true;
  auto glyph = raster(p);
  ASSERT_EQ(glyph.bytes.size(), static_cast<std::size_t>(glyph.size.width.value * glyph.size.height.value * 4));
  bool coloured = false;
  for (std::size_t i = 0; i < glyph.bytes.size(); i += 4) {
    EXPECT_EQ(glyph.bytes[i + 3], 0);
    // A single coverage copied into all channels would keep the first and third byte equal in
    // every pixel, so one difference anywhere proves separate sampling.
    coloured |= glyph.bytes[i] != glyph.bytes[i + 2];
  }
  EXPECT_TRUE(coloured);  // the three channels differ at edges
}

TEST(GlyphPixels, SubpixelSpreadOfThreeByTwo) {
  std::vector<std::uint8_t> buffer(24, 0);
  // Eighteen packed bytes, three for each of six pixels, in a buffer already sized for four. The
  // spread is in place: written from the front, pixel 1 would land on bytes 4 to 7 and destroy
  // pixel 2's source at 6 to 8. Distinct values 1 to 18 make such an overwrite show.
  for (std::uint8_t i = 0; i < 18; ++i) buffer[i] = static_cast<std::uint8_t>(i + 1);
  spread_subpixel_coverage(buffer, 6);
  for (std::size_t pixel = 0; pixel < 6; ++pixel) {
    EXPECT_EQ(buffer[pixel * 4], pixel * 3 + 1);
    EXPECT_EQ(buffer[pixel * 4 + 1], pixel * 3 + 2);
    EXPECT_EQ(buffer[pixel * 4 + 2], pixel * 3 + 3);
    EXPECT_EQ(buffer[pixel * 4 + 3], 0);
  }
}

TEST(GlyphPixels, UnpremultiplyByTheAlpha) {
  // One pixel for each rule. 64 * 255 / 128 is 127.5 and is cut to 127; alpha 0 leaves the colour
  // as it is, with no division; alpha 255 changes nothing; 200 * 255 / 100 is 510 and is held at
  // 255.
  std::vector<std::uint8_t> pixels = {64, 32, 0, 128, 10, 20, 30, 0, 255, 255, 255, 255, 200, 10, 0, 100};
  unpremultiply_bgra(pixels);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t> {127, 63, 0, 128, 10, 20, 30, 0, 255, 255, 255, 255, 255, 25, 0, 100}));
}

TEST_F(FtGlyphRasterTest, EmptyBoundsFail) {
  // A space has no ink: asking for its bounds succeeds with an empty rectangle, and only
  // rasterising it is an error. Callers therefore have to skip empty bounds themselves, as
  // draw_line does.
  auto p = params(font("IBM Plex Sans"), U' ');
  EXPECT_EQ(text_system->glyph_raster_bounds(p).value(), (Bounds<DevicePixels> {}));
  auto glyph = text_system->rasterize_glyph(p, {});
  ASSERT_FALSE(glyph);
  EXPECT_EQ(glyph.error().message(), "glyph bounds are empty");
}

TEST_F(FtGlyphRasterTest, AnEmojiIsStraightColourScaledToItsBounds) {
  auto emoji = font("Noto Color Emoji");
  auto p = params(emoji, U'\U0001F600');
  p.is_emoji = true;
  auto bounds = text_system->glyph_raster_bounds(p).value();
  // The 109 px strike scaled to 28 device pixels.
  EXPECT_GT(bounds.size.width.value, 24);
  EXPECT_LT(bounds.size.width.value, 40);
  auto glyph = raster(p);
  ASSERT_EQ(glyph.bytes.size(), static_cast<std::size_t>(glyph.size.width.value * glyph.size.height.value * 4));
  std::size_t opaque_yellow = 0;
  for (std::size_t i = 0; i < glyph.bytes.size(); i += 4) {
    // Blue low, green and red high: the face's yellow.
    if (glyph.bytes[i + 3] == 255 && glyph.bytes[i] < 100 && glyph.bytes[i + 1] > 150 && glyph.bytes[i + 2] > 200) ++opaque_yellow;
  }
  // Dividing by 4 gives the pixel count and by 4 again a quarter of it, so more than a quarter of
  // the image must be opaque yellow.
  EXPECT_GT(opaque_yellow, glyph.bytes.size() / 4 / 4);
  // The bounds, read without decoding the strike, hold the whole image:
  // the ink spans most of them and stays inside.
  int w = glyph.size.width.value, h = glyph.size.height.value;
  // Starting at w and -1 lets the first inked pixel set both ends. An image without ink leaves a
  // negative span, which fails the check below.
  int first_column = w, last_column = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (glyph.bytes[(y * w + x) * 4 + 3] == 0) continue;
      first_column = std::min(first_column, x);
      last_column = std::max(last_column, x);
    }
  }
  EXPECT_GT(last_column - first_column, w * 3 / 4);
  // At least one clear column on either side shows that the scaled image was not cut off by its
  // bounds.
  EXPECT_GT(first_column, 0);
  EXPECT_LT(last_column, w - 1);
}

TEST_F(FtGlyphRasterTest, ColourLayersAreCompositedInTheirColours) {
  std::ifstream in(testing_support::source_dir() / "libs/loom-linux/tests/data/colour_layers.ttf", std::ios::binary);
  std::vector<std::uint8_t> bytes {std::istreambuf_iterator<char>(in), {}};
  // A file that cannot be opened reads as no bytes, so this stops the test before an empty font is
  // added.
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(text_system->add_fonts({loom::text::FontData::from_owned(std::move(bytes))}));
  auto id = font("Colour Layers Test");
  LineLayoutRun run {2, id, 14, 20};
  auto line = text_system->layout_line("AB", {&run, 1});
  const auto& glyphs = std::get<GlyphRun>(line.items.at(0)).glyphs;
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_TRUE(glyphs[0].is_emoji);   // "A" has layers
  EXPECT_FALSE(glyphs[1].is_emoji);  // "B" is a plain outline

  RenderGlyphParams p {.font_id = id, .glyph_id = glyphs[0].id, .font_size = 20, .scale_factor = 2, .is_emoji = true};
  auto glyph = raster(p);
  int w = glyph.size.width.value, h = glyph.size.height.value;
  // Keeps the two sample points apart: x = 2 lies near the left edge and w / 2 is at least 10.
  ASSERT_GT(w, 20);
  ASSERT_EQ(glyph.bytes.size(), static_cast<std::size_t>(w * h * 4));
  // Returns the bytes in their stored order B, G, R, A, so {255, 0, 0, 255} below is opaque blue
  // and not red.
  auto pixel = [&](int x, int y) {
    const std::uint8_t* b = glyph.bytes.data() + (y * w + x) * 4;
    return std::array<int, 4> {b[0], b[1], b[2], b[3]};
  };
  EXPECT_EQ(pixel(w / 2, h / 2), (std::array<int, 4> {255, 0, 0, 255}));  // blue on top
  EXPECT_EQ(pixel(2, h / 2), (std::array<int, 4> {0, 0, 255, 255}));      // red beneath
}

TEST_F(FtGlyphRasterTest, ABitmapOnlyGlyphAskedForInGrayscaleGivesItsAlpha) {
  // is_emoji is still false here, so a face that has only colour strikes must answer with one byte
  // a pixel. The second request sets the flag, and its every fourth byte has to match.
  auto p = params(font("Noto Color Emoji"), U'\U0001F600');
  auto gray = raster(p);
  ASSERT_EQ(gray.bytes.size(), static_cast<std::size_t>(gray.size.width.value * gray.size.height.value));
  p.is_emoji = true;
  auto colour = raster(p);
  ASSERT_EQ(colour.size, gray.size);
  for (std::size_t i = 0; i < gray.bytes.size(); ++i) EXPECT_EQ(gray.bytes[i], colour.bytes[i * 4 + 3]);
}

TEST_F(FtGlyphRasterTest, AnEmojiWithoutColourIsBlackWithCoverageAlpha) {
  // The reverse case: a plain outline requested as an emoji must still fill four bytes a pixel, or
  // a caller that trusts the flag would read past the buffer.
  auto p = params(font("IBM Plex Sans"), U'A');
  auto gray = raster(p);
  p.is_emoji = true;
  auto colour = raster(p);
  ASSERT_EQ(colour.size, gray.size);
  ASSERT_EQ(colour.bytes.size(), gray.bytes.size() * 4);
  for (std::size_t i = 0; i < gray.bytes.size(); ++i) {
    EXPECT_EQ(colour.bytes[i * 4], 0);
    EXPECT_EQ(colour.bytes[i * 4 + 1], 0);
    EXPECT_EQ(colour.bytes[i * 4 + 2], 0);
    EXPECT_EQ(colour.bytes[i * 4 + 3], gray.bytes[i]);
  }
}

TEST(TextRenderingParams, GammaRowsAndRatios) {
  EXPECT_EQ(gamma_row(1.8f), 8);
  EXPECT_EQ(gamma_row(0.5f), 0);
  EXPECT_EQ(gamma_row(3.0f), 12);
  EXPECT_EQ(gamma_row(-1.0f), 0);
  // NaN and 1e30 do not fit an int, and converting them is undefined in C++, so the value has to
  // be limited before it becomes a row index.
  EXPECT_EQ(gamma_row(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(gamma_row(1e30f), 12);
  auto params = text_rendering_params();
  EXPECT_FLOAT_EQ(params.gamma_ratios[0], 0.036725f * 4.031434f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[1], -0.222775f * 4.0156865f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[2], 0.3661f * 4.031434f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[3], -0.08085f * 4.0156865f);
  EXPECT_EQ(params.grayscale_enhanced_contrast, kGrayscaleEnhancedContrast);
  EXPECT_EQ(params.subpixel_enhanced_contrast, kSubpixelEnhancedContrast);
  // Comparing addresses shows that repeated calls hand out one object and do not build a new one.
  EXPECT_EQ(&text_rendering_params(), &text_rendering_params());
}

TEST_F(FtGlyphRasterTest, FourThreadsRasteriseAndLayOutAsOneDoes) {
  auto sans = font("IBM Plex Sans");
  auto emoji = font("Noto Color Emoji");
  std::vector<RenderGlyphParams> requests;
  for (char32_t c : std::u32string(U"Quorvel fi gjW")) {
    // A space would give empty bounds and make raster fail. The other 12 characters in four
    // variants each, with odd variants subpixel, and the smile make 49 requests.
    if (c == U' ') continue;
    for (std::uint8_t variant = 0; variant < 4; ++variant) {
      auto p = params(sans, c);
      p.subpixel_variant_x = variant;
      p.subpixel_rendering = variant % 2 == 1;
      requests.push_back(p);
    }
  }
  auto smile = params(emoji, U'\U0001F600');
  smile.is_emoji = true;
  requests.push_back(smile);
  std::vector<std::vector<std::uint8_t>> expected;
  // The reference is made on this thread before any other starts, so the threads are compared with
  // a run that had no concurrency.
  for (const auto& p : requests) expected.push_back(raster(p).bytes);
  std::string text = "Threads \U0001F680 share one text system";
  LineLayoutRun run {text.size(), sans, 14, 20};
  std::string expected_line = text_system->layout_line(text, {&run, 1}).debug();

  // Each thread counts in its own element, so no lock is needed, and the counts are read only
  // after the joins.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
          // Threads start 7 requests apart, at 0, 7, 14 and 21, so they tend to work on different
          // glyphs at the same time while each still covers all of them.
          auto& p = requests[(i + t * 7) % requests.size()];
          auto bounds = text_system->glyph_raster_bounds(p);
          // Failed bounds are turned into a failed glyph, which the next line counts as a mismatch
          // without dereferencing it.
          auto glyph = bounds ? text_system->rasterize_glyph(p, *bounds) : xstd::Result<loom::text::RasterizedGlyph>(bounds.error());
          if (!glyph || glyph->bytes != expected[(i + t * 7) % requests.size()]) ++mismatches[t];
        }
        if (text_system->layout_line(text, {&run, 1}).debug() != expected_line) ++mismatches[t];
        // Weights run from 100 to 700: round 4 on thread 3 gives 7 % 7 = 0 and so 100 again. This
        // puts font lookups among the rasterising and layout of the other threads.
        Font other {.family = "IBM Plex Mono", .weight = {static_cast<float>(100 * (1 + (round + t) % 7))}};
        if (!text_system->font_id(other)) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, (std::vector<int> {0, 0, 0, 0}));
}

// Draws a line onto white: coverage as black ink, emoji as their colour.
void draw_line(FtTextSystem& text_system, const loom::text::Line& line, float scale, int baseline, bool subpixel,
               std::vector<std::uint8_t>& rgb, int width, int height) {
  for (const auto& item : line.items) {
    const auto& run = std::get<GlyphRun>(item);
    for (const auto& glyph : run.glyphs) {
      // Position in device pixels with a left margin of 8. The whole part places the bitmap and
      // the fraction picks the variant: 12.6 draws at pixel 12 with variant 2.
      float x = glyph.position.x.value * scale + 8;
      RenderGlyphParams p {.font_id = run.font_id, .glyph_id = glyph.id, .font_size = run.font_size.value, .scale_factor = scale,
                           .subpixel_variant_x = static_cast<std::uint8_t>(static_cast<int>((x - std::floor(x)) * 4) % 4),
                           .is_emoji = glyph.is_emoji, .subpixel_rendering = subpixel && !glyph.is_emoji};
      auto bounds = text_system.glyph_raster_bounds(p);
      if (!bounds || bounds->size.width.value == 0) continue;
      auto raster = text_system.rasterize_glyph(p, *bounds);
      ASSERT_TRUE(raster) << raster.error().display_chain();
      // Must agree with the flags in the request above, because it sets the stride through the
      // bitmap.
      int bytes_per_pixel = glyph.is_emoji || subpixel ? 4 : 1;
      for (int gy = 0; gy < raster->size.height.value; ++gy) {
        for (int gx = 0; gx < raster->size.width.value; ++gx) {
          int px = static_cast<int>(std::floor(x)) + bounds->origin.x.value + gx;
          int py = baseline + bounds->origin.y.value + gy;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          const std::uint8_t* s = raster->bytes.data() + (gy * raster->size.width.value + gx) * bytes_per_pixel;
          std::uint8_t* d = rgb.data() + (py * width + px) * 3;
          for (int c = 0; c < 3; ++c) {
            float ink = 0, coverage = 0;
            if (glyph.is_emoji) {
              // Emoji bytes are B, G, R while the image is R, G, B, so the index is reversed.
              ink = s[2 - c], coverage = s[3] / 255.0f;  // B, G, R, A
            } else {
              coverage = (subpixel ? s[c] : s[0]) / 255.0f;
            }
            // Blends by coverage: over white, black ink at 128 / 255 leaves 127.
            d[c] = static_cast<std::uint8_t>(std::lround(d[c] * (1 - coverage) + ink * coverage));
          }
        }
      }
    }
  }
}

TEST_F(FtGlyphRasterTest, SampleImageOfALineWithAnEmoji) {
  auto sans = font("IBM Plex Sans");
  std::string text = "Quorvel fi \u01C4 \U0001F600\u2764\uFE0F ok";
  LineLayoutRun run {text.size(), sans, 14, 20};
  auto line = text_system->layout_line(text, {&run, 1});
  const int width = 420, height = 110;
  std::vector<std::uint8_t> rgb(width * height * 3, 255);
  // The upper line is drawn in grayscale and the lower in subpixel, from the same layout.
  draw_line(*text_system, line, 2, 40, false, rgb, width, height);
  draw_line(*text_system, line, 2, 90, true, rgb, width, height);
  // Counts channel bytes, not pixels, so one black pixel adds three.
  std::size_t inked = std::count_if(rgb.begin(), rgb.end(), [](std::uint8_t v) { return v < 128; });
  EXPECT_GT(inked, 1000u);

  // QUORVEL_TEXT_SAMPLE names a file to keep the image in, for a look.
  const char* keep = std::getenv("QUORVEL_TEXT_SAMPLE");
  std::string path = keep ? keep : (fonts.install_folder().parent_path() / "sample.png").string();
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed without padding, 420 * 3 = 1260 bytes each.
  for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + y * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace
}  // namespace loom_linux::text

/*
 * Checks that encoding a decoded picture as PNG keeps its pixels and that frames with an
 * impossible size are refused. Pixels are written in a lossless format, decoded, encoded as PNG
 * and decoded again, and the two decoded results are compared.
 */
#include "loom/image/encode_png.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"

namespace loom::tests {
namespace {

using image::ImageFormat;

// One row of the format table. The writer is a plain function pointer, so a lambda put here must
// capture nothing.
struct Source {
  const char* name;
  ImageFormat format;
  Bytes (*file)(const Bytes& rgba, std::uint32_t w, std::uint32_t h);
};

// Lossless sources only: the PNG must hold exactly the decoded pixels.
const Source kSources[] = {
    {"png", ImageFormat::Png, png_file},
    {"webp", ImageFormat::Webp, [](const Bytes& rgba, std::uint32_t w, std::uint32_t h) { return webp_lossless(rgba, int(w), int(h)); }},
    {"tiff", ImageFormat::Tiff, tiff_file},
    {"bmp", ImageFormat::Bmp, bmp32_bitfields},
};

TEST(EncodePng, EachLosslessFormatConvertsWithItsPixelsKept) {
  const Bytes rgba = rgba_picture(5, 3);
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    auto decoded = image::decode_raster(source.file(rgba, 5, 3), source.format);
    ASSERT_TRUE(decoded.ok()) << decoded.error().display_chain();
    auto png = image::encode_png(*decoded);
    ASSERT_TRUE(png.ok()) << png.error().display_chain();
    auto again = image::decode_raster(*png, ImageFormat::Png);
    ASSERT_TRUE(again.ok()) << again.error().display_chain();
    EXPECT_EQ(again->width, 5u);
    EXPECT_EQ(again->height, 3u);
    // Compared with the first decode and not with rgba, so the check does not rest on the channel
    // order the decoder produces.
    EXPECT_EQ(again->bytes, decoded->bytes);
  }
}

TEST(EncodePng, AFrameWhoseBytesDoNotMatchItsSizeIsAnError) {
  image::ImageFrame frame;
  frame.width = 2;
  frame.height = 2;
  // A 2 by 2 frame at four bytes a pixel needs 16 bytes; this is one short.
  frame.bytes.assign(15, 0);
  EXPECT_FALSE(image::encode_png(frame).ok());
  // With no bytes the length does match, 0 * 2 * 4 = 0, so this must fail because of the zero
  // width itself.
  frame.width = 0;
  frame.bytes.clear();
  EXPECT_FALSE(image::encode_png(frame).ok());
}

}  // namespace
}  // namespace loom::tests

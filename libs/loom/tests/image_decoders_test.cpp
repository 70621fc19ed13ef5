/*
 * Feeds small generated files to the image decoders and checks the pixels, delays and errors that
 * come back. The files come from the builders in image_fixtures.h, and decoded frames are compared
 * as straight B, G, R, A bytes, either whole through to_bgra() or pixel by pixel through
 * bgra_at(). decode_gif and decode_webp give whole animations, while decode_raster gives a single
 * frame for a named format. The last tests turn to oversized headers and damaged files.
 */
#include "loom/image/decoders.h"

#include <gtest/gtest.h>

#include <array>

#include "image_fixtures.h"

namespace loom::tests {
namespace {

using image::ImageFormat;
using image::ImageFrame;

// Rows are taken to be packed without padding: in a frame 4 wide, pixel (3, 3) starts at byte (3 *
// 4 + 3) * 4 = 60. The coordinates are not checked against the frame.
std::array<std::uint8_t, 4> bgra_at(const ImageFrame& f, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &f.bytes[(std::size_t(y) * f.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
// Byte order is B, G, R, A, which puts the 255 of red in the third place.
constexpr std::array<std::uint8_t, 4> kRed {0, 0, 255, 255};
constexpr std::array<std::uint8_t, 4> kGreen {0, 255, 0, 255};
constexpr std::array<std::uint8_t, 4> kBlue {255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kClear {0, 0, 0, 0};

std::vector<std::uint8_t> fill(int n, std::uint8_t index) { return std::vector<std::uint8_t>(std::size_t(n), index); }

// Three frames on a 4 × 4 screen: red all over; green top-left, then
// cleared to the background; blue bottom-right with one transparent pixel.
Bytes three_frame_gif() {
  std::vector<GifFrame> frames;
  frames.push_back({0, 0, 4, 4, fill(16, 0), 5, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR});
  // Disposal acts after a frame has been shown, so the green square is there in frame 2 and gone
  // when frame 3 is drawn.
  frames.push_back({0, 0, 2, 2, fill(4, 1), 5, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR});
  // The last index, 3, is also the transparent one. It falls on screen pixel (3, 3), where the red
  // of the first frame must show through.
  frames.push_back({2, 2, 2, 2, {2, 2, 2, 3}, 0, DISPOSE_DO_NOT, 3});
  return gif_file(4, 4, frames);
}

TEST(GifDecoding, FramesAreComposedByTheirDisposalWithTheFilesDelays) {
  auto frames = image::decode_gif(three_frame_gif());
  ASSERT_TRUE(frames.ok()) << frames.error().message();
  ASSERT_EQ(frames.value().size(), 3u);
  for (const auto& f : frames.value()) {
    EXPECT_EQ(f.width, 4u);
    EXPECT_EQ(f.height, 4u);
  }
  const auto& f = frames.value();
  // GIF counts delays in hundredths of a second, so the 5 in the file becomes 50 ms.
  EXPECT_EQ(f[0].delay, (image::FrameDelay {50, 1}));
  EXPECT_EQ(f[1].delay, (image::FrameDelay {50, 1}));
  EXPECT_EQ(f[2].delay, (image::FrameDelay {0, 1}));  // no minimum
  EXPECT_EQ(bgra_at(f[0], 3, 3), kRed);
  EXPECT_EQ(bgra_at(f[1], 0, 0), kGreen);
  EXPECT_EQ(bgra_at(f[1], 3, 0), kRed);
  EXPECT_EQ(bgra_at(f[2], 0, 0), kClear);  // the background disposal of frame 2
  EXPECT_EQ(bgra_at(f[2], 3, 0), kRed);
  EXPECT_EQ(bgra_at(f[2], 2, 2), kBlue);
  EXPECT_EQ(bgra_at(f[2], 3, 3), kRed);  // transparent index: what was there shows
}

TEST(GifDecoding, RestoreToPreviousPutsBackTheCanvas) {
  std::vector<GifFrame> frames;
  frames.push_back({0, 0, 4, 4, fill(16, 0), 1});
  // Covers the red corner with green for one frame only. The third frame touches just pixel (3,
  // 3), so whatever it shows at (0, 0) is what the disposal put back.
  frames.push_back({0, 0, 2, 2, fill(4, 1), 1, DISPOSE_PREVIOUS});
  frames.push_back({3, 3, 1, 1, fill(1, 2), 1});
  auto decoded = image::decode_gif(gif_file(4, 4, frames));
  ASSERT_TRUE(decoded.ok());
  const auto& f = decoded.value();
  EXPECT_EQ(bgra_at(f[1], 0, 0), kGreen);
  EXPECT_EQ(bgra_at(f[2], 0, 0), kRed);
  EXPECT_EQ(bgra_at(f[2], 3, 3), kBlue);
}

TEST(GifDecoding, AHugeLogicalScreenIsRefusedBeforeAllocating) {
  std::vector<GifFrame> frames;
  frames.push_back({0, 0, 1, 1, fill(1, 0)});
  // The file holds one pixel but declares a screen of 65535 x 65535, which at four bytes a pixel
  // is over 17 billion bytes against a limit of 50 million.
  auto decoded = image::decode_gif(gif_file(65535, 65535, frames));
  ASSERT_TRUE(decoded.is_error());
  EXPECT_NE(decoded.error().message().find("exceeds the memory limit of 50000000 bytes"), std::string::npos);
}

TEST(WebpDecoding, LosslessPixelsComeBackExactlyAsStraightBgra) {
  const Bytes rgba = rgba_picture(5, 3);
  auto frames = image::decode_webp(webp_lossless(rgba, 5, 3));
  ASSERT_TRUE(frames.ok()) << frames.error().message();
  ASSERT_EQ(frames.value().size(), 1u);
  // An exact match is fair even with the encoder's default settings: libwebp may change the colour
  // under fully transparent pixels, but the alpha of this picture is 128 or 255.
  EXPECT_EQ(frames.value()[0].bytes, to_bgra(rgba));
  EXPECT_EQ(frames.value()[0].delay, (image::FrameDelay {0, 1}));
}

TEST(WebpDecoding, AStillPictureWithoutAlphaIsOpaque) {
  auto frame = image::decode_webp_still(webp_lossy_rgb(8, 8));
  ASSERT_TRUE(frame.ok());
  // Looks at the alpha bytes alone, as lossy coding may shift the colours.
  for (std::size_t i = 3; i < frame.value().bytes.size(); i += 4) ASSERT_EQ(frame.value().bytes[i], 255);
}

TEST(WebpDecoding, AnAnimationGivesEveryFrameWithItsDurationOrOnlyTheFirst) {
  const Bytes file = webp_animation(4, 4, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}}, 100);
  auto frames = image::decode_webp(file);
  ASSERT_TRUE(frames.ok()) << frames.error().message();
  ASSERT_EQ(frames.value().size(), 3u);
  EXPECT_EQ(bgra_at(frames.value()[0], 1, 1), kRed);
  EXPECT_EQ(bgra_at(frames.value()[1], 1, 1), kGreen);
  // Blue stays at 255 beside an alpha of 128, so the colour is neither multiplied by alpha nor
  // blended with the green frame before it.
  EXPECT_EQ(bgra_at(frames.value()[2], 1, 1), (std::array<std::uint8_t, 4> {255, 0, 0, 128}));
  for (const auto& f : frames.value()) EXPECT_EQ(f.delay, (image::FrameDelay {100, 1}));
  auto first = image::decode_raster(file, ImageFormat::Webp);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(bgra_at(first.value(), 1, 1), kRed);
}

TEST(TiffDecoding, UnassociatedAlphaComesBackStraight) {
  const Bytes rgba = rgba_picture(6, 4);
  auto frame = image::decode_raster(tiff_file(rgba, 6, 4), ImageFormat::Tiff);
  ASSERT_TRUE(frame.ok()) << frame.error().message();
  ASSERT_EQ(frame.value().width, 6u);
  const Bytes expected = to_bgra(rgba);
  // One step of difference is allowed for colours that were multiplied by alpha and divided again:
  // 200 at alpha 128 becomes 100, and 100 * 255 / 128 comes back as 199.
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(frame.value().bytes[i], expected[i], 1) << i;
}

TEST(BmpDecoding, TheCommonLayoutsDecode) {
  // The 24-bit file has no room for alpha and must come back with 255 everywhere, so it is
  // compared with the opaque picture.
  const Bytes opaque = rgba_picture(5, 3, true);
  const Bytes alpha = rgba_picture(5, 3);
  auto b24 = image::decode_raster(bmp24(opaque, 5, 3), ImageFormat::Bmp);
  ASSERT_TRUE(b24.ok()) << b24.error().message();
  EXPECT_EQ(b24.value().bytes, to_bgra(opaque));
  auto b32 = image::decode_raster(bmp32_bitfields(alpha, 5, 3), ImageFormat::Bmp);
  ASSERT_TRUE(b32.ok()) << b32.error().message();
  EXPECT_EQ(b32.value().bytes, to_bgra(alpha));
  auto b8 = image::decode_raster(bmp8(5, 2), ImageFormat::Bmp);
  ASSERT_TRUE(b8.ok()) << b8.error().message();
  EXPECT_EQ(bgra_at(b8.value(), 0, 0), kRed);
  EXPECT_EQ(bgra_at(b8.value(), 1, 1), kGreen);
  EXPECT_EQ(bgra_at(b8.value(), 2, 0), kBlue);
}

TEST(IcoDecoding, TheLargestImageWinsAndTheMaskCutsItsPixels) {
  const Bytes small = png_file(rgba_picture(16, 16), 16, 16);
  // The smaller image has the greater depth, 32 bits against 24, so the test also shows that size
  // counts before depth.
  const Bytes file = ico_file({{16, 16, 32, small}, {32, 32, 24, icon_dib24(32, 32, {255, 0, 0})}});
  auto frame = image::decode_raster(file, ImageFormat::Ico);
  ASSERT_TRUE(frame.ok()) << frame.error().message();
  EXPECT_EQ(frame.value().width, 32u);
  // In the masked left column only alpha drops to 0; the blue beneath it is kept.
  EXPECT_EQ(bgra_at(frame.value(), 0, 5), (std::array<std::uint8_t, 4> {255, 0, 0, 0}));
  EXPECT_EQ(bgra_at(frame.value(), 1, 5), kBlue);
  // A directory holding one PNG gives that PNG.
  auto png = image::decode_raster(ico_file({{16, 16, 32, small}}), ImageFormat::Ico);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.value().bytes, to_bgra(rgba_picture(16, 16)));
}

TEST(RasterDecoding, HeadersPastTheLimitAreRefusedBeforeAllocating) {
  // Fourteen bytes of file header and forty of info header, with no pixels after them. The message
  // is checked because a complaint about missing data would be an error too, but not the one
  // wanted.
  Bytes bmp {'B', 'M'};
  put32(bmp, 0);
  put32(bmp, 0);
  put32(bmp, 54);
  info_header(bmp, 65535, 65535, 32);
  auto refused = image::decode_raster(bmp, ImageFormat::Bmp);
  ASSERT_TRUE(refused.is_error());
  EXPECT_NE(refused.error().message().find("exceeds the decoding limit"), std::string::npos);
}

// Every format, cut short at many lengths and with bytes flipped: errors,
// never a crash (the sanitizers watch).
TEST(RasterDecoding, TruncatedAndCorruptedFilesAreErrors) {
  const Bytes rgba = rgba_picture(6, 4);
  const std::vector<std::pair<ImageFormat, Bytes>> files = {
      {ImageFormat::Png, png_file(rgba, 6, 4)},          {ImageFormat::Gif, three_frame_gif()},
      {ImageFormat::Webp, webp_lossless(rgba, 6, 4)},    {ImageFormat::Webp, webp_animation(4, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}}, 40)},
      {ImageFormat::Tiff, tiff_file(rgba, 6, 4)},        {ImageFormat::Bmp, bmp24(rgba, 6, 4)},
      {ImageFormat::Bmp, bmp32_bitfields(rgba, 6, 4)},   {ImageFormat::Ico, ico_file({{32, 32, 24, icon_dib24(32, 32, {1, 2, 3})}})},
  };
  for (const auto& [format, file] : files) {
    // The undamaged file has to decode first; otherwise the damage below would test nothing.
    ASSERT_TRUE(image::decode_raster(file, format).ok()) << image::image_format_name(format);
    // About forty cuts a file, starting with an empty one. The step is at least 1, since a file
    // under 40 bytes would otherwise give a step of 0 and a loop without end. The 134-byte bmp24
    // file is cut at 0, 3, 6 and so on.
    for (std::size_t cut = 0; cut < file.size(); cut += std::max<std::size_t>(1, file.size() / 40)) {
      Bytes truncated(file.begin(), file.begin() + std::ptrdiff_t(cut));
      (void)image::decode_raster(truncated, format);
      if (format == ImageFormat::Gif) (void)image::decode_gif(truncated);
      if (format == ImageFormat::Webp) (void)image::decode_webp(truncated);
    }
    for (std::size_t at = 0; at < file.size(); at += std::max<std::size_t>(1, file.size() / 60)) {
      Bytes corrupted = file;
      // XOR with a non-zero value changes the byte whatever it was. Results are dropped, because a
      // file with one altered pixel byte may still decode properly.
      corrupted[at] ^= 0xA5;
      (void)image::decode_raster(corrupted, format);
      if (format == ImageFormat::Gif) (void)image::decode_gif(corrupted);
      if (format == ImageFormat::Webp) (void)image::decode_webp(corrupted);
    }
    // Ten bytes are too few for any of these formats to hold a picture, so here an error is
    // required.
    EXPECT_TRUE(image::decode_raster(Bytes(file.begin(), file.begin() + 10), format).is_error())
        << image::image_format_name(format);
  }
}

}  // namespace
}  // namespace loom::tests

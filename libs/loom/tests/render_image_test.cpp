/*
 * Checks the decoding of PNG and JPEG bytes into BGRA frames, and the image object that holds such
 * frames. Inputs are built in memory: a generated RGBA picture is encoded to file bytes, decoded
 * again and compared with red and blue swapped. Bad inputs are derived from those valid files by
 * cutting, corrupting or mislabelling them, or by rewriting the header. The checksum and
 * big-endian helpers serve that last case, so that the changed header still passes PNG's own
 * check.
 */
#include "loom/image/render_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include "image_fixtures.h"

namespace loom::image {
namespace {

// A w × h RGBA picture with distinct pixels and some transparency.
std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h) {
  // Widening w first makes the whole product std::size_t arithmetic instead of 32-bit.
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      // The products wrap at 256, so pixels stay distinct only up to 16 × 16, where the highest
      // value is 15 * 16 = 240. Pixel (3, 2) becomes 48, 32, 200, 255.
      p[0] = std::uint8_t(x * 16);
      p[1] = std::uint8_t(y * 16);
      p[2] = std::uint8_t(200);
      p[3] = std::uint8_t(x % 2 ? 255 : 128);
    }
  }
  return rgba;
}

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t h) {
  return tests::png_file(rgba, w, h);
}

std::vector<std::uint8_t> encode_jpeg(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t h) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer with size 0 makes libjpeg allocate the output itself and grow it as needed.
  // Pointer and size are final only after jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 4;
  // Must be set before jpeg_set_defaults, which derives its settings from the input colour space.
  // The fourth byte of each pixel is skipped, so alpha is lost here.
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < h) {
    JSAMPROW row = const_cast<std::uint8_t*>(&rgba[std::size_t(info.next_scanline) * w * 4]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  // jpeg_destroy_compress does not release the memory destination's buffer; the caller owns it,
  // and the copy above has to come first.
  std::free(buffer);
  return out;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= data[i];
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

TEST(DecodeRaster, PngGivesItsPixelsInBgraWithStraightAlpha) {
  auto rgba = picture(8, 5);
  auto frame = decode_raster(encode_png(rgba, 8, 5), ImageFormat::Png);
  ASSERT_TRUE(frame) << frame.error().display();
  ASSERT_EQ(frame->width, 8u);
  ASSERT_EQ(frame->height, 5u);
  ASSERT_EQ(frame->bytes.size(), rgba.size());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Straight alpha means the colour is not scaled: at alpha 128 blue stays 200, where
    // premultiplied bytes would hold about 100.
    EXPECT_EQ(frame->bytes[i], rgba[i + 2]);
    EXPECT_EQ(frame->bytes[i + 1], rgba[i + 1]);
    EXPECT_EQ(frame->bytes[i + 2], rgba[i]);
    EXPECT_EQ(frame->bytes[i + 3], rgba[i + 3]);
  }
}

TEST(DecodeRaster, JpegComesBackWithinATolerance) {
  auto rgba = picture(16, 16);
  auto frame = decode_raster(encode_jpeg(rgba, 16, 16), ImageFormat::Jpeg);
  ASSERT_TRUE(frame) << frame.error().display();
  ASSERT_EQ(frame->width, 16u);
  ASSERT_EQ(frame->bytes.size(), rgba.size());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    EXPECT_NEAR(frame->bytes[i], rgba[i + 2], 12);
    EXPECT_NEAR(frame->bytes[i + 1], rgba[i + 1], 12);
    EXPECT_NEAR(frame->bytes[i + 2], rgba[i], 12);
    EXPECT_EQ(frame->bytes[i + 3], 255);  // no alpha in JPEG
  }
}

TEST(DecodeRaster, BadBytesAreErrorsNeverCrashes) {
  auto png = encode_png(picture(8, 8), 8, 8);
  auto jpeg = encode_jpeg(picture(8, 8), 8, 8);
  struct Case {
    std::vector<std::uint8_t> bytes;
    ImageFormat format;
  };
  std::vector<Case> cases {{{}, ImageFormat::Png}, {{}, ImageFormat::Jpeg}, {jpeg, ImageFormat::Png},
                           {png, ImageFormat::Jpeg}, {png, ImageFormat::Gif}};
  // Eight bytes are the bare PNG signature, 30 end inside the IHDR checksum, and size - 13 removes
  // the 12-byte IEND chunk plus the last checksum byte of the chunk before it.
  for (std::size_t cut : {std::size_t(8), std::size_t(30), png.size() / 2, png.size() - 13}) {
    cases.push_back({std::vector<std::uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(cut)), ImageFormat::Png});
  }
  for (std::size_t cut : {std::size_t(2), std::size_t(20), jpeg.size() / 3}) {
    cases.push_back({std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(cut)), ImageFormat::Jpeg});
  }
  auto corrupt = png;
  // Signature and IHDR take the first 33 bytes, so starting at 40 leaves the header intact and the
  // damage lies in later chunks. XOR with a nonzero value changes each byte it touches.
  for (std::size_t i = 40; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  cases.push_back({corrupt, ImageFormat::Png});
  for (const auto& c : cases) {
    auto frame = decode_raster(c.bytes, c.format);
    EXPECT_TRUE(frame.is_error()) << c.bytes.size() << " bytes as " << image_format_name(c.format);
  }
  // A JPEG truncated mid-scan decodes what it has (the library fills the rest).
  auto partial = decode_raster(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end() - 40), ImageFormat::Jpeg);
  // Either outcome is accepted, but a frame that does come back must have its full size.
  if (partial) {
    EXPECT_EQ(partial->bytes.size(), 8u * 8u * 4u);
  }
}

TEST(DecodeRaster, AHugeHeaderIsRefusedBeforeAllocating) {
  auto png = encode_png(picture(2, 2), 2, 2);
  // IHDR data starts at byte 16: width, height; its CRC covers type and data.
  put_be32(&png[16], 65535);
  put_be32(&png[20], 65535);
  // The 17 bytes are the 4-byte type and 13 data bytes. With a stale checksum the header could be
  // refused for that reason and the size limit never reached. The claimed picture would need 65535
  // * 65535 * 4 bytes, about 17 GB.
  put_be32(&png[29], crc32(&png[12], 17));
  auto frame = decode_raster(png, ImageFormat::Png);
  ASSERT_TRUE(frame.is_error());
  EXPECT_NE(frame.error().display().find("exceeds the decoding limit of 536870912 bytes"), std::string::npos)
      << frame.error().display();
}

TEST(RenderImage, IdsGrowAndFramesAreRead) {
  ImageFrame frame {2, 1, std::vector<std::uint8_t>(8, 7), {0, 1}};
  auto a = RenderImage::make({frame}, 1.0f);
  auto b = RenderImage::make({frame}, 2.0f);
  // Ids are consecutive across images, so this holds as long as nothing else makes an image
  // between the two calls.
  EXPECT_EQ(b->id(), a->id() + 1);
  EXPECT_EQ(a->frame_count(), 1u);
  EXPECT_EQ(a->size(0).width.value, 2);
  EXPECT_EQ(a->bytes(0).size(), 8u);
  EXPECT_EQ(b->scale_factor(), 2.0f);
  EXPECT_DEATH((void)a->bytes(1), "image frame index out of range");
}

}  // namespace
}  // namespace loom::image

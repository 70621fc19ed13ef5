// Decoding a 4096 × 4096 photograph-like picture from PNG and from JPEG
// into the renderer's straight B, G, R, A.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include "loom/image/render_image.h"

namespace {

// At four bytes a pixel the picture takes 67,108,864 bytes.
constexpr std::uint32_t kSide = 4096;

// Smooth gradients with some texture, as photographs have.
const std::vector<std::uint8_t>& picture() {
  static const std::vector<std::uint8_t> rgba = [] {
    std::vector<std::uint8_t> out(std::size_t(kSide) * kSide * 4);
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) {
        // The row offset is widened before multiplying. Pixel (1, 1) starts at (4096 + 1) * 4 =
        // 16,388.
        std::uint8_t* p = &out[(std::size_t(y) * kSide + x) * 4];
        // Dividing by 16 maps 0 to 4095 onto 0 to 255, so the gradient crosses the picture once
        // without wrapping.
        p[0] = std::uint8_t(x / 16);
        p[1] = std::uint8_t(y / 16);
        // The sine keeps this between 1 and 255, within a byte.
        p[2] = std::uint8_t(128 + 127 * std::sin(float(x + y) / 97.0f));
        p[3] = 255;
      }
    }
    return out;
  }();
  return rgba;
}

std::vector<std::uint8_t> png_bytes() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports the size needed. The second call writes the file and sets
  // the size really used, to which the vector is then cut. A row stride of 0 means tightly packed
  // rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, picture().data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, picture().data(), 0, nullptr);
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> jpeg_bytes() {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // libjpeg needs the error handler in place before the compressor is created, as creation itself
  // can fail.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one and enlarges it as needed; the caller must release
  // it with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  // Has to follow the input colour space, from which it derives its defaults, and precede the
  // quality, which it would otherwise reset.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < kSide) {
    JSAMPROW row = const_cast<std::uint8_t*>(&picture()[std::size_t(info.next_scanline) * kSide * 4]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress, and the copy must be made before
  // the buffer is freed.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

void decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes, loom::image::ImageFormat format) {
  for (auto _ : state) {
    auto frame = loom::image::decode_raster(bytes, format);
    if (frame.is_error()) state.SkipWithError(frame.error().message().c_str());
    benchmark::DoNotOptimize(frame);
  }
  // Counts decoded pixels and not file bytes, so the PNG and JPEG rates can be compared.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_DecodePng4096(benchmark::State& state) {
  // Static, so encoding happens once, even when the library calls this function again to settle
  // the iteration count.
  static const auto bytes = png_bytes();
  decode(state, bytes, loom::image::ImageFormat::Png);
}
void BM_DecodeJpeg4096(benchmark::State& state) {
  static const auto bytes = jpeg_bytes();
  decode(state, bytes, loom::image::ImageFormat::Jpeg);
}

}  // namespace

BENCHMARK(BM_DecodePng4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg4096)->Unit(benchmark::kMillisecond);

// The image loader over arbitrary bytes: format by content and decoding
// (SVG documents included), then every declared format of the in-memory
// decoder. Anything may fail; nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <span>

#include "loom/image/decoders.h"
#include "loom/image/image_loaders.h"
#include "loom/svg/svg_renderer.h"

// fontconfig keeps allocations of the font configuration past the end of
// the run; they are the library's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const loom::svg::SvgRenderer renderer(nullptr);
  const std::span<const std::uint8_t> bytes(data, size);
  (void)loom::image::decode_image_bytes(bytes, renderer);
  for (auto format : {loom::image::ImageFormat::Png, loom::image::ImageFormat::Jpeg, loom::image::ImageFormat::Webp,
                      loom::image::ImageFormat::Bmp, loom::image::ImageFormat::Tiff, loom::image::ImageFormat::Ico,
                      loom::image::ImageFormat::Gif}) {
    (void)loom::image::decode_raster(bytes, format);
  }
  return 0;
}

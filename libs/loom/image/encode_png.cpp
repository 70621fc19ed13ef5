/*
 * Writes a frame's B, G, R, A bytes as a PNG in memory with libpng's simplified API, calling the
 * writer twice around one allocation.
 */
#include "loom/image/encode_png.h"

#include <png.h>

#include <cstring>
#include <string>

namespace loom::image {

xstd::Result<std::vector<std::uint8_t>> encode_png(const ImageFrame& frame) {
  // libpng is given no buffer length, so a short buffer would be read past its end.
  if (frame.width == 0 || frame.height == 0 ||
      frame.bytes.size() != std::size_t(frame.width) * frame.height * 4) {
    return xstd::error("PNG encoding: the frame's bytes do not match its size");
  }
  png_image image;
  // The simplified API requires a zeroed structure with its version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = frame.width;
  image.height = frame.height;
  image.format = PNG_FORMAT_BGRA;
  // First pass sizes the file, the second writes it.
  png_alloc_size_t size = 0;
  // A row stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, frame.bytes.data(), 0, nullptr)) {
    // The message lives inside `image`, so it is copied before the free.
    std::string message = std::string("PNG encoding: ") + image.message;
    png_image_free(&image);
    return xstd::error(std::move(message));
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, frame.bytes.data(), 0, nullptr)) {
    std::string message = std::string("PNG encoding: ") + image.message;
    png_image_free(&image);
    return xstd::error(std::move(message));
  }
  out.resize(size);
  return out;
}

}  // namespace loom::image

#pragma once
// The encodings of images the framework reads and hands around.

#include <cstdint>
#include <string_view>

namespace loom::image {

enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Webp = 2, Gif = 3, Svg = 4, Bmp = 5, Tiff = 6, Ico = 7 };

// "png", "jpeg", ...: the lower-case name of the encoding.
constexpr std::string_view image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "png";
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Webp: return "webp";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Svg: return "svg";
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Tiff: return "tiff";
    case ImageFormat::Ico: return "ico";
  }
  return "unknown";
}

}  // namespace loom::image

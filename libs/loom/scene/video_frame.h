#pragma once
// A video frame as a scene Surface carries it and the platform's renderer
// uploads it: two NV12 planes on the CPU, shared between the decoder and the
// scene. The renderer samples the luma plane as one byte a pixel and the
// chroma plane as two (U, V) at half the width and height.
//
//   auto luma = std::make_shared<VideoPlane>(VideoPlane {w, h, PlaneFormat::R8, bytes});
//   surface.luma = luma;  // drawn from the next frame on

#include <cstddef>
#include <cstdint>
#include <vector>

namespace loom::scene {

// The pixel layout of a plane: its bytes per pixel.
enum class PlaneFormat : std::uint8_t { R8 = 1, Rg8 = 2 };

constexpr std::size_t bytes_per_pixel(PlaneFormat format) { return static_cast<std::size_t>(format); }

struct VideoPlane {
  std::int32_t width { 0 };
  std::int32_t height { 0 };
  PlaneFormat format { PlaneFormat::R8 };
  std::vector<std::uint8_t> bytes;  // rows top first, no gaps

  // True when the plane has this format, a size and the bytes for it.
  bool holds(PlaneFormat expected) const {
    return format == expected && width > 0 && height > 0 &&
           bytes.size() >= std::size_t(width) * std::size_t(height) * bytes_per_pixel(format);
  }
};

enum class YuvColorMatrix : std::uint8_t { Bt601, Bt709 };

}  // namespace loom::scene

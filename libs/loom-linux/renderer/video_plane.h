#pragma once
// What a scene Surface's `luma` and `chroma` point to on this platform: one
// plane of an NV12 video frame on the CPU, uploaded by the renderer each
// frame it is drawn (luma as GL_R8, chroma as GL_RG8).

#include <cstdint>
#include <vector>

namespace loom_linux::renderer {

struct VideoPlane {
  std::int32_t width { 0 };
  std::int32_t height { 0 };
  std::uint8_t channels { 1 };      // 1 luma, 2 chroma (U, V)
  std::vector<std::uint8_t> bytes;  // rows top first, no gaps
};

}  // namespace loom_linux::renderer

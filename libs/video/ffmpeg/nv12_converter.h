#pragma once
// Nv12Converter: a decoded frame to the two NV12 planes the renderer samples
// (8-bit 4:2:0 copied directly, other formats through libswscale), in full
// range and in the frame's own matrix (the surface pipeline applies the
// matrix of the colour-matrix type). Planes
// come from a small pool and go back to it once nobody else holds them, so
// memory stays flat however long a video plays.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "video/media_engine.h"
#include "xstd/result.h"

struct AVFrame;
struct SwsContext;

namespace video::ffmpeg {

class Nv12Converter {
 public:
  Nv12Converter();
  ~Nv12Converter();
  Nv12Converter(const Nv12Converter&) = delete;
  Nv12Converter& operator=(const Nv12Converter&) = delete;

  xstd::Result<RenderTexture> convert(const AVFrame& frame);

 private:
  RenderTexture take(int width, int height);
  RenderTexture convert_planar(const AVFrame& frame, bool full);

  SwsContext* m_sws { nullptr };
  std::vector<RenderTexture> m_pool;
  std::array<std::uint8_t, 256> m_luma_range {};
  std::array<std::uint8_t, 256> m_chroma_range {};
  std::array<std::uint8_t, 256> m_identity {};
};

}  // namespace video::ffmpeg

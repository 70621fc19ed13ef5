#include "video/ffmpeg/nv12_converter.h"

#include <algorithm>
#include <cmath>

#include "video/ffmpeg/av_library.h"


namespace video::ffmpeg {

using loom::scene::PlaneFormat;
using loom::scene::VideoPlane;

namespace {
// A pending frame, the newest, the one on screen and one being written.
constexpr std::size_t kPoolSize = 4;

int sws_colorspace(const AVFrame& frame) {
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: break;
  }
  // Untagged: the matrix the size rule would pick.
  return frame.width >= 1280 || frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

bool full_range(const AVFrame& frame) {
  if (frame.color_range == AVCOL_RANGE_JPEG) return true;
  switch (AVPixelFormat(frame.format)) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P: return true;
    default: return false;
  }
}
}  // namespace

Nv12Converter::Nv12Converter() {
  // Studio range (Y 16..235, chroma 16..240 around 128) to full range.
  for (int i = 0; i < 256; ++i) {
    m_identity[std::size_t(i)] = std::uint8_t(i);
    const double y = (i - 16) * 255.0 / 219.0, c = (i - 128) * 255.0 / 224.0 + 128.0;
    m_luma_range[std::size_t(i)] = std::uint8_t(std::clamp(std::lround(y), 0L, 255L));
    m_chroma_range[std::size_t(i)] = std::uint8_t(std::clamp(std::lround(c), 0L, 255L));
  }
}

Nv12Converter::~Nv12Converter() { av().sws_freeContext(m_sws); }

RenderTexture Nv12Converter::take(int width, int height) {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  for (auto& t : m_pool) {
    // NOTE: a count of one means only the pool holds the planes, and nobody
    // can take a new reference to them from elsewhere.
    if (t.luma.use_count() == 1 && t.chroma.use_count() == 1 && t.luma->width == width && t.luma->height == height)
      return t;
  }
  RenderTexture made {
      std::make_shared<VideoPlane>(VideoPlane {width, height, PlaneFormat::R8, std::vector<std::uint8_t>(std::size_t(width) * height)}),
      std::make_shared<VideoPlane>(VideoPlane {cw, ch, PlaneFormat::Rg8, std::vector<std::uint8_t>(std::size_t(cw) * ch * 2)})};
  if (m_pool.size() < kPoolSize) {
    m_pool.push_back(made);
  } else {
    for (auto& t : m_pool) {
      if (t.luma.use_count() == 1 && t.chroma.use_count() == 1) {
        t = made;
        break;
      }
    }
  }
  return made;
}

// 4:2:0 planar 8-bit, the common case: the planes are copied (the chroma
// interleaved) through the range tables in one pass each.
RenderTexture Nv12Converter::convert_planar(const AVFrame& frame, bool full) {
  RenderTexture out = take(frame.width, frame.height);
  const std::uint8_t* luma_table = full ? m_identity.data() : m_luma_range.data();
  const std::uint8_t* chroma_table = full ? m_identity.data() : m_chroma_range.data();
  const std::size_t w = std::size_t(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* src = frame.data[0] + std::ptrdiff_t(y) * frame.linesize[0];
    std::uint8_t* dst = out.luma->bytes.data() + std::size_t(y) * w;
    for (std::size_t x = 0; x < w; ++x) dst[x] = luma_table[src[x]];
  }
  const std::size_t cw = std::size_t(out.chroma->width);
  for (int y = 0; y < out.chroma->height; ++y) {
    const std::uint8_t* u = frame.data[1] + std::ptrdiff_t(y) * frame.linesize[1];
    const std::uint8_t* v = frame.data[2] + std::ptrdiff_t(y) * frame.linesize[2];
    std::uint8_t* dst = out.chroma->bytes.data() + std::size_t(y) * cw * 2;
    for (std::size_t x = 0; x < cw; ++x) {
      dst[2 * x] = chroma_table[u[x]];
      dst[2 * x + 1] = chroma_table[v[x]];
    }
  }
  return out;
}

xstd::Result<RenderTexture> Nv12Converter::convert(const AVFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return xstd::error("decoded frame has no size");
  if (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P)
    return convert_planar(frame, full_range(frame));
  m_sws = av().sws_getCachedContext(m_sws, frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                               frame.height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m_sws) return xstd::error("unsupported decoded pixel format");
  const int* table = av().sws_getCoefficients(sws_colorspace(frame));
  const bool full = full_range(frame);
  // NOTE: the scaler keeps the range; studio range is widened below, since
  // this scaler leaves the chroma of a YUV to YUV conversion unwidened.
  av().sws_setColorspaceDetails(m_sws, table, full ? 1 : 0, table, full ? 1 : 0, 0, 1 << 16, 1 << 16);
  RenderTexture out = take(frame.width, frame.height);
  std::uint8_t* dst[4] = {out.luma->bytes.data(), out.chroma->bytes.data(), nullptr, nullptr};
  const int strides[4] = {frame.width, out.chroma->width * 2, 0, 0};
  const int rows = av().sws_scale(m_sws, frame.data, frame.linesize, 0, frame.height, dst, strides);
  if (rows <= 0) return xstd::error("failed to convert a decoded frame");
  if (!full) {
    for (auto& b : out.luma->bytes) b = m_luma_range[b];
    for (auto& b : out.chroma->bytes) b = m_chroma_range[b];
  }
  return out;
}

}  // namespace video::ffmpeg

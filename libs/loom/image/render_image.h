#pragma once
// RenderImage: a decoded image as the renderer takes it. Frames of 8-bit
// B, G, R, A with straight alpha, rows top to bottom without gaps; a still
// image has one frame. Immutable once built; shared by reference count.
//
//   auto frames = TRY(decode_raster(bytes, ImageFormat::Png));
//   auto image = RenderImage::make(std::move(frames), 1.0f);

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/image/image_format.h"
#include "xstd/result.h"

namespace loom::image {

struct FrameDelay {
  std::uint32_t numerator { 0 };  // milliseconds ÷ denominator
  std::uint32_t denominator { 1 };
  friend bool operator==(const FrameDelay&, const FrameDelay&) = default;
};

struct ImageFrame {
  std::uint32_t width { 0 };
  std::uint32_t height { 0 };
  std::vector<std::uint8_t> bytes;  // width × height × 4
  FrameDelay delay {};
};

class RenderImage {
 public:
  // Takes the next process-wide image id.
  static std::shared_ptr<const RenderImage> make(std::vector<ImageFrame> frames, float scale_factor);

  std::uint64_t id() const { return m_id; }
  float scale_factor() const { return m_scale_factor; }
  std::size_t frame_count() const { return m_frames.size(); }
  // An index past the frames stops the program.
  geometry::Size<geometry::DevicePixels> size(std::size_t frame) const;
  std::span<const std::uint8_t> bytes(std::size_t frame) const;
  FrameDelay delay(std::size_t frame) const;

 private:
  RenderImage(std::uint64_t id, std::vector<ImageFrame> frames, float scale_factor)
      : m_id(id), m_frames(std::move(frames)), m_scale_factor(scale_factor) {}
  const ImageFrame& frame(std::size_t index) const;

  std::uint64_t m_id;
  std::vector<ImageFrame> m_frames;
  float m_scale_factor;
};

// The decoders' allocation limit for one decoded image, checked against the
// header's dimensions before anything is allocated.
inline constexpr std::uint64_t kMaxDecodedBytes = 536'870'912;

// One frame of the image in exactly the given format (the first of a GIF or
// an animated WebP); bytes of another format fail. SVG is not a raster
// format here. The error carries the decoder's message.
xstd::Result<ImageFrame> decode_raster(std::span<const std::uint8_t> bytes, ImageFormat format);

}  // namespace loom::image

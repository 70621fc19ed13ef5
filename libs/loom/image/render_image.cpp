/*
 * Builds immutable images under distinct process-wide ids and lets callers read their frames
 * through one bounds check.
 */
#include "loom/image/render_image.h"

#include <atomic>
#include <string>

#include "xstd/panic.h"

namespace loom::image {

namespace {
std::atomic<std::uint64_t> g_next_image_id {0};
}

std::shared_ptr<const RenderImage> RenderImage::make(std::vector<ImageFrame> frames, float scale_factor) {
  // Relaxed order is enough: the atomic increment alone keeps ids distinct.
  const std::uint64_t id = g_next_image_id.fetch_add(1, std::memory_order_relaxed);
  // std::make_shared could not reach the private constructor, hence the plain new.
  return std::shared_ptr<const RenderImage>(new RenderImage(id, std::move(frames), scale_factor));
}

const ImageFrame& RenderImage::frame(std::size_t index) const {
  if (index >= m_frames.size()) xstd::panic("image frame index out of range");
  return m_frames[index];
}

geometry::Size<geometry::DevicePixels> RenderImage::size(std::size_t index) const {
  const ImageFrame& f = frame(index);
  return {geometry::DevicePixels(static_cast<std::int32_t>(f.width)),
          geometry::DevicePixels(static_cast<std::int32_t>(f.height))};
}

// The span points into the image, so the caller must keep the image alive while using it.
std::span<const std::uint8_t> RenderImage::bytes(std::size_t index) const { return frame(index).bytes; }

FrameDelay RenderImage::delay(std::size_t index) const { return frame(index).delay; }

}  // namespace loom::image

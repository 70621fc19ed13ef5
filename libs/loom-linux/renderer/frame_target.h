#pragma once
// FrameTarget: a window's size-dependent GL objects. The frame is drawn into
// an offscreen frame buffer at the device size, which the window blits to
// its own surface and swaps; paths rasterise into a 4-sample render buffer
// resolved into a full-size texture, both made for the first frame that
// draws a path (the render buffer alone takes sixteen bytes a pixel, and
// most windows draw none); glass copies the frame so far into a
// backdrop texture and blurs it at quarter size.

#include <cstdint>
#include <vector>

#include "xstd/result.h"

namespace loom_linux::renderer {

struct DeviceSize {
  std::uint32_t width { 1 };
  std::uint32_t height { 1 };
  friend bool operator==(const DeviceSize&, const DeviceSize&) = default;
};

// Both dimensions at least 1.
DeviceSize clamp_device_size(std::uint32_t width, std::uint32_t height);
// max(w / 4, 1) × max(h / 4, 1).
DeviceSize blur_size(DeviceSize size);

// One colour texture with a frame buffer drawing into it.
struct GlColorTarget {
  std::uint32_t texture { 0 };
  std::uint32_t framebuffer { 0 };
};

// Where a frame is drawn: into a texture of its own, or straight into the
// back buffer of the window the context is current on, where that buffer
// keeps its pixels through a swap (so that it holds the last frame). The
// blit of a whole frame each present costs as much as shading it on a
// software rasteriser.
enum class FrameSurface : std::uint8_t { Own, Window };

class FrameTarget {
 public:
  // The GL context must be current.
  static xstd::Result<FrameTarget> create(DeviceSize size, FrameSurface surface = FrameSurface::Own);
  FrameTarget(FrameTarget&& other) noexcept;
  FrameTarget& operator=(FrameTarget&& other) noexcept;
  ~FrameTarget();

  DeviceSize size() const { return m_size; }
  GlColorTarget frame() const { return m_frame; }
  // Makes the path targets unless they are made. The GL context must be
  // current.
  xstd::Result<void> make_path_targets();
  // Zero until made.
  GlColorTarget path_resolved() const { return m_path_resolved; }
  std::uint32_t path_msaa_framebuffer() const { return m_path_msaa_framebuffer; }
  GlColorTarget glass_backdrop() const { return m_glass_backdrop; }
  GlColorTarget glass_blur() const { return m_glass_blur; }
  // The horizontal pass's output, same size as the blur texture.
  GlColorTarget glass_blur_scratch() const { return m_glass_blur_scratch; }

  // The window's own back buffer (frame buffer 0) holds the frame.
  bool in_window() const { return m_frame.framebuffer == 0; }
  // Copies the frame into the frame buffer bound for drawing as 0 (the
  // window's surface), flipped upright; the caller swaps.
  void blit_to_default_framebuffer() const;


  // Test hook: the frame's pixels as RGBA rows, top row first.
  std::vector<std::uint8_t> read_pixels() const;

 private:
  FrameTarget() = default;
  void release();

  DeviceSize m_size {};
  GlColorTarget m_frame {};
  GlColorTarget m_path_resolved {};
  std::uint32_t m_path_msaa_renderbuffer { 0 };
  std::uint32_t m_path_msaa_framebuffer { 0 };
  GlColorTarget m_glass_backdrop {};
  GlColorTarget m_glass_blur {};
  GlColorTarget m_glass_blur_scratch {};
};

}  // namespace loom_linux::renderer

#include "loom-linux/platform/frame_hit_test.h"

namespace loom_linux::platform {

FrameHit frame_hit_test(const FrameState& frame, std::int32_t x, std::int32_t y, std::optional<ControlArea> control) {
  if (!frame.movable || frame.fullscreen) return FrameHit::Normal;
  std::optional<FrameHit> fallback;
  if (control) {
    switch (*control) {
      case ControlArea::Close: return FrameHit::CloseButton;
      case ControlArea::Max: return FrameHit::MaxButton;
      case ControlArea::Min: return FrameHit::MinButton;
      case ControlArea::Drag: fallback = FrameHit::Draggable; break;
    }
  }
  if (frame.title_bar_hidden && !frame.maximized && y >= 0 && y <= kFrameThickness) {
    if (x <= 0) return FrameHit::ResizeTopLeft;
    if (x >= frame.client_width - 1 - 2 * kFrameThickness) return FrameHit::ResizeTopRight;
    return FrameHit::ResizeTop;
  }
  return fallback.value_or(FrameHit::Normal);
}

}  // namespace loom_linux::platform

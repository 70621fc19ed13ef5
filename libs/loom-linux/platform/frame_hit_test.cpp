/*
 * Maps a point of the client area to the part of an application-drawn frame it falls on, and a
 * resize part to a cursor style. The answers depend only on the arguments; nothing is kept between
 * calls. frame_hit_test gets the edge from resize_edge, then weighs it against the control under
 * the point. Both measure with near_edges, which takes its reach already scaled to device pixels.
 */
#include "loom-linux/platform/frame_hit_test.h"

namespace loom_linux::platform {

namespace {

// Which edges lie within `reach` device pixels of the point.
struct NearEdges {
  bool top, bottom, left, right;
  bool any() const { return top || bottom || left || right; }
};

NearEdges near_edges(const FrameState& frame, std::int32_t x, std::int32_t y, float reach) {
  const float fx = float(x), fy = float(y);
  // The far sides use >= because the last pixel is size - 1: a width of 800 with a reach of 6
  // marks 0 to 5 and 794 to 799, six pixels on either side.
  return {fy < reach, fy >= float(frame.client_height) - reach, fx < reach, fx >= float(frame.client_width) - reach};
}

bool resizes_at_edges(const FrameState& frame) {
  return frame.title_bar_hidden && frame.movable && frame.resizable && !frame.maximized && !frame.fullscreen;
}

}  // namespace

std::optional<FrameHit> resize_edge(const FrameState& frame, std::int32_t x, std::int32_t y) {
  if (!resizes_at_edges(frame)) return std::nullopt;
  const NearEdges band = near_edges(frame, x, y, kResizeBand * frame.scale);
  if (!band.any()) return std::nullopt;
  const NearEdges corner = near_edges(frame, x, y, kResizeCornerReach * frame.scale);
  // One edge must be within the band, the other only within the corner's reach. At scale 1, (10,
  // 3) is the top-left corner, (20, 3) the top edge, and (10, 10) was already turned away above as
  // outside the band.
  if ((band.top && corner.left) || (band.left && corner.top)) return FrameHit::ResizeTopLeft;
  if ((band.top && corner.right) || (band.right && corner.top)) return FrameHit::ResizeTopRight;
  if ((band.bottom && corner.left) || (band.left && corner.bottom)) return FrameHit::ResizeBottomLeft;
  if ((band.bottom && corner.right) || (band.right && corner.bottom)) return FrameHit::ResizeBottomRight;
  if (band.top) return FrameHit::ResizeTop;
  if (band.bottom) return FrameHit::ResizeBottom;
  return band.left ? FrameHit::ResizeLeft : FrameHit::ResizeRight;
}

FrameHit frame_hit_test(const FrameState& frame, std::int32_t x, std::int32_t y, std::optional<ControlArea> control) {
  // This comes before the controls, so a full-screen or immovable window answers Normal even over
  // its caption buttons.
  if (!frame.movable || frame.fullscreen) return FrameHit::Normal;
  const std::optional<FrameHit> edge = resize_edge(frame, x, y);
  std::optional<FrameHit> fallback;
  if (control) {
    // The caption buttons cover the top band, as the title bar lies there;
    // the side and bottom bands are the frame's own, so a button drawn up
    // to the right edge leaves the top-right corner resizable there.
    const NearEdges band = near_edges(frame, x, y, kResizeBand * frame.scale);
    // With a width of 800 at scale 1 and Close under the point, (797, 3) resizes the corner, but
    // (790, 3) is the button: it is within the corner's reach, yet only in the top band.
    const bool frame_side = edge && (band.left || band.right || band.bottom);
    switch (*control) {
      case ControlArea::Close: return frame_side ? *edge : FrameHit::CloseButton;
      case ControlArea::Max: return frame_side ? *edge : FrameHit::MaxButton;
      case ControlArea::Min: return frame_side ? *edge : FrameHit::MinButton;
      // Drag is only remembered, so the resize band along the top of a drag area still wins below.
      case ControlArea::Drag: fallback = FrameHit::Draggable; break;
    }
  }
  if (edge) return *edge;
  return fallback.value_or(FrameHit::Normal);
}

std::optional<std::uint8_t> resize_cursor_style(FrameHit hit) {
  // ResizeLeftRight 8, ResizeUpDown 11, ResizeUpLeftDownRight 12, ResizeUpRightDownLeft 13.
  switch (hit) {
    case FrameHit::ResizeTop:
    case FrameHit::ResizeBottom: return 11;
    case FrameHit::ResizeLeft:
    case FrameHit::ResizeRight: return 8;
    case FrameHit::ResizeTopLeft:
    case FrameHit::ResizeBottomRight: return 12;
    case FrameHit::ResizeTopRight:
    case FrameHit::ResizeBottomLeft: return 13;
    default: return std::nullopt;
  }
}

}  // namespace loom_linux::platform

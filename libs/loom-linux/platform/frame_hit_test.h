#pragma once
// Hit testing of a window whose title bar the application draws: the
// application's window controls first (but for the side and bottom resize
// bands), then the resize band along every edge, then the drag area. Such
// a window has no system frame, so the band inside its edges is the only
// place it resizes from. The platform window answers caption buttons
// itself: SDL hears Normal, so their clicks reach the window (X11 window
// managers offer no caption buttons of a borderless window).

#include <cstdint>
#include <optional>

namespace loom_linux::platform {

// What the application's elements say lies under a point.
enum class ControlArea : std::uint8_t { Drag = 0, Close = 1, Max = 2, Min = 3 };

// The resize answers in SDL's order of its resize hit-test results.
enum class FrameHit : std::uint8_t {
  Normal,
  Draggable,
  ResizeTopLeft,
  ResizeTop,
  ResizeTopRight,
  ResizeRight,
  ResizeBottomRight,
  ResizeBottom,
  ResizeBottomLeft,
  ResizeLeft,
  CloseButton,
  MaxButton,
  MinButton,
};

// The resize band inside each edge, in logical pixels. A corner reaches
// further along both edges it joins, so that it is more than a small
// square to aim at.
inline constexpr float kResizeBand = 6;
inline constexpr float kResizeCornerReach = 16;

struct FrameState {
  bool title_bar_hidden { true };
  bool movable { true };
  bool resizable { true };
  bool maximized { false };
  bool fullscreen { false };
  // The client area in device pixels, and the logical-to-device scale.
  std::int32_t client_width { 0 };
  std::int32_t client_height { 0 };
  float scale { 1 };
};

// The resize edge or corner under a point of the client area (device
// pixels): none outside the band, while maximised or full screen, and for a
// window that is not resizable or has a system frame.
std::optional<FrameHit> resize_edge(const FrameState& frame, std::int32_t x, std::int32_t y);

FrameHit frame_hit_test(const FrameState& frame, std::int32_t x, std::int32_t y, std::optional<ControlArea> control);

// The framework's cursor style shown over a resize edge or corner; none for
// the other answers.
std::optional<std::uint8_t> resize_cursor_style(FrameHit hit);

}  // namespace loom_linux::platform

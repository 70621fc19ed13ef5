#pragma once
// Hit testing of a window whose title bar the application draws: the
// application's window controls first, then the top resize band, then the
// drag area. Caption buttons are answered Normal, so their clicks reach the
// client, which handles them itself (X11 window managers offer no caption
// buttons of a borderless window).

#include <cstdint>
#include <optional>

namespace loom_linux::platform {

// What the application's elements say lies under a point.
enum class ControlArea : std::uint8_t { Drag = 0, Close = 1, Max = 2, Min = 3 };

enum class FrameHit : std::uint8_t { Normal, Draggable, ResizeTopLeft, ResizeTop, ResizeTopRight, CloseButton, MaxButton, MinButton };

// Frame thickness at 96 DPI (frame plus padded border).
inline constexpr std::int32_t kFrameThickness = 8;

struct FrameState {
  bool title_bar_hidden { true };
  bool movable { true };
  bool maximized { false };
  bool fullscreen { false };
  std::int32_t client_width { 0 };
};

FrameHit frame_hit_test(const FrameState& frame, std::int32_t x, std::int32_t y, std::optional<ControlArea> control);

}  // namespace loom_linux::platform

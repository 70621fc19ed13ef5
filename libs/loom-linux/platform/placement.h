#pragma once
// Where a new window goes and the bounds it can be restored to: the
// platform-independent arithmetic of window placement, kept apart from SDL
// so that it is tested without a display.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "loom/platform/platform_window.h"

namespace loom_linux::platform {

using loom::platform::Bounds;
using loom::platform::PlatformDisplay;
using loom::platform::Pixels;

// A float coordinate as an i32: NaN gives 0, values beyond the range saturate.
std::int32_t saturating_i32(float value);

// The display whose bounds hold the point (right and bottom edges excluded), or null.
std::shared_ptr<PlatformDisplay> display_at(std::span<const std::shared_ptr<PlatformDisplay>> displays,
                                            std::int32_t x, std::int32_t y);

// The requested bounds when their centre lies on the chosen display (both
// in logical pixels, whatever the scale); otherwise the chosen display's
// default bounds (centred, at most 1024 × 768).
Bounds<Pixels> initial_window_bounds(Bounds<Pixels> requested, const PlatformDisplay& chosen,
                                     std::span<const std::shared_ptr<PlatformDisplay>> displays);

// How a window opened hidden shows itself at its first activation.
enum class OpenState : std::uint8_t { Maximized = 0, Fullscreen = 1, Windowed = 2 };

struct PendingPlacement {
  Bounds<Pixels> bounds {};
  OpenState state { OpenState::Windowed };
};

}  // namespace loom_linux::platform

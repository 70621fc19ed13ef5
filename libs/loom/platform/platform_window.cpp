/*
 * Computes the default placement of a window on a display and prints window bounds as one line of
 * debug text.
 */
#include "loom/platform/platform_window.h"

#include <algorithm>

namespace loom::platform {

Bounds<Pixels> PlatformDisplay::default_bounds() const {
  const auto full = bounds();
  // A 1920 × 1080 display at the origin gives a 1024 × 768 window at (448, 156); an 800 × 600
  // display is filled whole.
  const Size<Pixels> size {geometry::px(std::min(full.size.width.value, 1024.0f)),
                           geometry::px(std::min(full.size.height.value, 768.0f))};
  const auto center = full.center();
  return {{center.x - size.width / 2.0f, center.y - size.height / 2.0f}, size};
}

std::string WindowBounds::debug() const {
  const char* name = kind == WindowBoundsKind::Windowed ? "Windowed" : kind == WindowBoundsKind::Maximized ? "Maximized" : "Fullscreen";
  const auto& b = bounds;
  return std::string(name) + "(Bounds { origin: Point { x: " + b.origin.x.fmt_debug() + ", y: " + b.origin.y.fmt_debug() +
         " }, size: Size { " + b.size.width.fmt_debug() + " × " + b.size.height.fmt_debug() + " } })";
}

}  // namespace loom::platform

#pragma once
// The video surface: a leaf 100 % wide and high that asks its player for
// the newest frame at every paint and puts it into the scene as a surface,
// fitted into its bounds (always contain); it keeps the window drawing
// while the player plays or has no frame yet.

#include <cstdint>
#include <memory>

#include "loom/element/any_element.h"
#include "loom/geometry/geometry.h"

namespace loom::platform {
class VideoPlayback;
}

namespace headless::components::video_player {

enum class ObjectFit : std::uint8_t { Fill, Contain, Cover, ScaleDown, None };

// Where a picture of `natural` pixels goes inside `bounds`.
loom::geometry::Bounds<loom::geometry::Pixels> fit_bounds(ObjectFit fit,
                                                          const loom::geometry::Bounds<loom::geometry::Pixels>& bounds,
                                                          loom::geometry::Size<std::int32_t> natural);

// A real size as a pixel count: saturated to the 32-bit range, NaN as 0.
std::int32_t saturating_pixels(double value);

loom::element::AnyElement video_surface(std::shared_ptr<loom::platform::VideoPlayback> player);

}  // namespace headless::components::video_player

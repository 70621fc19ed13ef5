#pragma once
// The axis of a scrollbar, a virtual list or a resizer.

#include <cstdint>
#include <string_view>

namespace headless::components {

enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };

inline std::string_view axis_name(Axis axis) { return axis == Axis::Vertical ? "Vertical" : "Horizontal"; }

}  // namespace headless::components

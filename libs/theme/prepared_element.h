#pragma once
// A prepared element of the theme: a builder the application installs at
// start-up that makes a fresh element each time one is shown (elements
// live in one frame's arena). The theme names the UI framework's element
// type only by declaration.

#include <cstddef>
#include <functional>

namespace loom::element {
class AnyElement;
}

namespace theme {

using PreparedElement = std::function<loom::element::AnyElement()>;

// The application's six: its kit's sun, moon, information, alert, warning
// and success icons, in this order.
inline constexpr std::size_t kPreparedElementCount = 6;

}  // namespace theme

#pragma once
// Mouse, wheel, pinch and file-drop events of the platform layer, and the
// untyped form in which mouse listeners receive them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/keyboard/keystroke.h"
#include "loom/util/type_id.h"

namespace loom::app {
class App;
}
namespace loom::element {
class AnyElement;
}
namespace loom::window {
class Window;
}

namespace loom::mouse::file_drop_event {

// The files dragged into a window. While they are dragged an entity holds
// them, and its view (which draws nothing) follows the pointer.
struct ExternalPaths {
  std::vector<std::filesystem::path> paths;
  element::AnyElement render(window::Window& window, app::App& app);
};

}  // namespace loom::mouse::file_drop_event

namespace loom::window {

using geometry::Pixels;
using geometry::Point;

enum class MouseButton : std::uint8_t { Back = 0, Forward = 1, Left = 2, Right = 3, Middle = 4 };

struct MouseDownEvent {
  MouseButton button { MouseButton::Left };
  Point<Pixels> position {};
  keyboard::Modifiers modifiers {};
  std::uint64_t click_count { 1 };
};

struct MouseUpEvent {
  MouseButton button { MouseButton::Left };
  Point<Pixels> position {};
  keyboard::Modifiers modifiers {};
  std::uint64_t click_count { 1 };
};

struct MouseMoveEvent {
  Point<Pixels> position {};
  std::optional<MouseButton> pressed_button;
  keyboard::Modifiers modifiers {};
};

struct MouseExitEvent {
  Point<Pixels> position {};
  std::optional<MouseButton> pressed_button;
  keyboard::Modifiers modifiers {};
};

// Wheel movement in pixels (touchpads) or lines (wheels).
struct ScrollDelta {
  enum class Kind : std::uint8_t { Pixels, Lines };
  Kind kind { Kind::Pixels };
  float x { 0 };
  float y { 0 };
  // In pixels, a line being `line_height` tall.
  Point<Pixels> pixel_delta(Pixels line_height) const {
    if (kind == Kind::Pixels) return {Pixels(x), Pixels(y)};
    return {Pixels(x * line_height.value), Pixels(y * line_height.value)};
  }
};

enum class TouchPhase : std::uint8_t { Started, Moved, Ended };

struct ScrollWheelEvent {
  Point<Pixels> position {};
  ScrollDelta delta {};
  keyboard::Modifiers modifiers {};
  TouchPhase touch_phase { TouchPhase::Moved };
};

struct PinchEvent {
  Point<Pixels> position {};
  float scale_change { 0 };
  std::uint8_t phase { 0 };
  keyboard::Modifiers modifiers {};
};

using mouse::file_drop_event::ExternalPaths;

struct FileDropEvent {
  struct Entered {
    Point<Pixels> position;
    ExternalPaths paths;
  };
  struct Pending {
    Point<Pixels> position;
  };
  struct Submit {
    Point<Pixels> position;
  };
  struct Exited {};
  std::variant<Entered, Pending, Submit, Exited> kind;
};

// An event handed to a listener without its type: the listener checks the
// type id before reading it.
class AnyEvent {
 public:
  template <class E>
  explicit AnyEvent(const E& event) : m_type(type_id<E>()), m_event(&event) {}
  TypeId type() const { return m_type; }
  template <class E>
  const E* get() const {
    return m_type == type_id<E>() ? static_cast<const E*>(m_event) : nullptr;
  }

 private:
  TypeId m_type;
  const void* m_event;
};

}  // namespace loom::window

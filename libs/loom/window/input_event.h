#pragma once
// Input events that the platform window hands to the window's input
// callback, and the answer it gets back.

#include <variant>

#include "loom/geometry/geometry.h"
#include "loom/keyboard/keystroke.h"
#include "loom/window/mouse_event.h"

namespace loom::window {

struct KeyDownEvent {
  keyboard::Keystroke keystroke;
  bool is_held { false };
  // The key should rather become text when a text input is focused.
  bool prefer_character_input { false };
  // The same key in a Latin layout of the keyboard, when the active one
  // gives it a character of another script: bindings written with Latin
  // letters match it when none matches the key itself.
  std::optional<keyboard::Keystroke> latin_keystroke {};
};

struct KeyUpEvent {
  keyboard::Keystroke keystroke;
};

struct ModifiersChangedEvent {
  keyboard::Modifiers modifiers;
  bool capslock { false };
};

using KeyEvent = std::variant<KeyDownEvent, KeyUpEvent, ModifiersChangedEvent>;

// The events of the platform layer.
using PlatformInput = std::variant<KeyDownEvent, KeyUpEvent, ModifiersChangedEvent, MouseDownEvent, MouseUpEvent,
                                   MouseMoveEvent, MouseExitEvent, ScrollWheelEvent, PinchEvent, FileDropEvent>;

struct DispatchEventResult {
  bool propagate { true };
  bool default_prevented { false };
};

enum class DispatchPhase : std::uint8_t { Bubble = 0, Capture = 1 };

}  // namespace loom::window

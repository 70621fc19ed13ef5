#pragma once
// The touchpad gesture state machine: content transforms of a viewport
// (scale and offset) become scroll-wheel events in pixels while the scale
// stays 1, and pinch events once it changes; a gesture ends when the
// viewport comes to rest. X11 hands us no such transforms: the machine is
// kept for a source of them and driven by tests.

#include <cstdint>
#include <vector>

#include "loom/window/input_event.h"

namespace loom_linux::platform {

enum class ViewportStatus : std::uint8_t { Building = 0, Enabled = 1, Disabled = 2, Running = 3, Inertia = 4, Ready = 5, Suspended = 6 };

class GestureState {
 public:
  enum class Phase : std::uint8_t { None = 0, Scrolling = 1, Pinching = 2 };

  // A new content transform: scale, and the offset in device pixels
  // (divided by `scale_factor` into logical pixels).
  std::vector<loom::window::PlatformInput> content_updated(float scale, float offset_x, float offset_y,
                                                           float scale_factor, loom::window::Point<loom::window::Pixels> position,
                                                           loom::keyboard::Modifiers modifiers);

  struct StatusChange {
    std::vector<loom::window::PlatformInput> events;
    // The viewport is to be zoomed back to its whole rectangle.
    bool reset_viewport { false };
  };
  // Ready ends the gesture (and resets a moved viewport); running again
  // after inertia ends it too.
  StatusChange status_changed(ViewportStatus current, ViewportStatus previous,
                              loom::window::Point<loom::window::Pixels> position, loom::keyboard::Modifiers modifiers);

  Phase phase() const { return m_phase; }

 private:
  void end_gesture(std::vector<loom::window::PlatformInput>& out, loom::window::Point<loom::window::Pixels> position,
                   loom::keyboard::Modifiers modifiers);

  float m_scale { 1.0f };
  float m_x { 0.0f };
  float m_y { 0.0f };
  Phase m_phase { Phase::None };
};

}  // namespace loom_linux::platform

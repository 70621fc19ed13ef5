/*
 * Turns successive viewport transforms into scroll and pinch events by comparing each one with the
 * last one reported. content_updated opens and continues gestures, and closes one only when a
 * scroll turns into a pinch; status_changed closes them otherwise. Both work on the same phase and
 * last transform, so calls must come in the order the viewport changed.
 */
#include "loom-linux/platform/gesture_state.h"

#include <algorithm>
#include <cmath>

namespace loom_linux::platform {

namespace {
using namespace loom::window;

// The tolerance is relative: 100 and 100.0005 are equal, as 0.0005 is below 0.001. The floor keeps
// two zeros equal under the strict comparison.
bool nearly_equal(float a, float b) {
  return std::fabs(a - b) < std::max({std::fabs(a), std::fabs(b), 0.00001f}) * 0.00001f;
}

ScrollWheelEvent scroll(Point<Pixels> position, float dx, float dy, loom::keyboard::Modifiers modifiers, TouchPhase phase) {
  return ScrollWheelEvent {position, {ScrollDelta::Kind::Pixels, dx, dy}, modifiers, phase};
}

PinchEvent pinch(Point<Pixels> position, float delta, std::uint8_t phase, loom::keyboard::Modifiers modifiers) {
  return PinchEvent {position, delta, phase, modifiers};
}

constexpr std::uint8_t kPinchStarted = 0, kPinchMoved = 1, kPinchEnded = 2;
}  // namespace

void GestureState::end_gesture(std::vector<PlatformInput>& out, Point<Pixels> position,
                               loom::keyboard::Modifiers modifiers) {
  if (m_phase == Phase::Scrolling) out.push_back(scroll(position, 0, 0, modifiers, TouchPhase::Ended));
  if (m_phase == Phase::Pinching) out.push_back(pinch(position, 0, kPinchEnded, modifiers));
  m_phase = Phase::None;
}

std::vector<PlatformInput> GestureState::content_updated(float scale, float offset_x, float offset_y,
                                                         float scale_factor, Point<Pixels> position,
                                                         loom::keyboard::Modifiers modifiers) {
  std::vector<PlatformInput> out;
  // Both are divisors: scale_factor just below, scale as m_scale in the next pinch step.
  if (scale == 0 || scale_factor == 0) return out;
  const float x = offset_x / scale_factor;
  const float y = offset_y / scale_factor;
  // The stored values are left alone here, so tiny drifts add up until they are large enough to
  // report.
  if (nearly_equal(scale, m_scale) && nearly_equal(x, m_x) && nearly_equal(y, m_y)) return out;
  const bool zoom_free = std::fabs(scale - 1.0f) < std::max(std::fabs(scale), 1.0f) * 0.00001f;
  if (zoom_free) {
    switch (m_phase) {
      case Phase::None:
        m_phase = Phase::Scrolling;
        out.push_back(scroll(position, x - m_x, y - m_y, modifiers, TouchPhase::Started));
        break;
      case Phase::Scrolling: out.push_back(scroll(position, x - m_x, y - m_y, modifiers, TouchPhase::Moved)); break;
      // Back at scale 1 an open pinch goes on as a pinch; it does not become a scroll.
      case Phase::Pinching: out.push_back(pinch(position, scale / m_scale - 1.0f, kPinchMoved, modifiers)); break;
    }
  } else {
    if (m_phase != Phase::Pinching) {
      end_gesture(out, position, modifiers);
      m_phase = Phase::Pinching;
      out.push_back(pinch(position, 0, kPinchStarted, modifiers));
    }
    // The delta is relative to the last scale: 1 to 1.1 gives about 0.1, and so does 1.1 to 1.21.
    out.push_back(pinch(position, scale / m_scale - 1.0f, kPinchMoved, modifiers));
  }
  m_scale = scale;
  m_x = x;
  m_y = y;
  return out;
}

GestureState::StatusChange GestureState::status_changed(ViewportStatus current, ViewportStatus previous,
                                                        Point<Pixels> position, loom::keyboard::Modifiers modifiers) {
  StatusChange change;
  if (current == previous) return change;
  if (current == ViewportStatus::Ready) {
    end_gesture(change.events, position, modifiers);
    // Has to be worked out before the fields below are reset, or it would be false every time.
    change.reset_viewport = !(m_scale == 1.0f && m_x == 0.0f && m_y == 0.0f);
    m_scale = 1.0f;
    m_x = 0.0f;
    m_y = 0.0f;
  } else if (current == ViewportStatus::Running && previous == ViewportStatus::Inertia) {
    // The stored transform stays, so the next deltas count from where the inertia left the
    // viewport.
    end_gesture(change.events, position, modifiers);
  }
  return change;
}

}  // namespace loom_linux::platform

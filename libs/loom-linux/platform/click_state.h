#pragma once
// Multi-click counting and wheel arithmetic of a window. X11 has no system
// values for these; the constants are those of a stock desktop.

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace loom_linux::platform {

inline constexpr std::chrono::milliseconds kDoubleClickTime { 500 };
inline constexpr std::int32_t kDoubleClickWidth = 4;
inline constexpr std::int32_t kDoubleClickHeight = 4;
inline constexpr std::uint32_t kWheelScrollLines = 3;
inline constexpr std::uint32_t kWheelScrollChars = 3;

class ClickState {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  explicit ClickState(Instant created) : m_last_time(created) {}

  // Counts a press of `button` at (x, y) device pixels: one more than the
  // last count when it is the same button, within the double-click time and
  // within the tolerance (whole width and height) of the last press; else 1.
  std::uint32_t update(std::uint8_t button, std::int32_t x, std::int32_t y, Instant now) {
    const bool repeat = button == m_last_button && now - m_last_time < kDoubleClickTime &&
                        std::abs(x - m_last_x) <= kDoubleClickWidth && std::abs(y - m_last_y) <= kDoubleClickHeight;
    m_count = repeat ? m_count + 1 : 1;
    m_last_button = button;
    m_last_time = now;
    m_last_x = x;
    m_last_y = y;
    return m_count;
  }
  std::uint32_t count() const { return m_count; }

 private:
  std::uint8_t m_last_button { 0 };
  Instant m_last_time;
  std::int32_t m_last_x { 0 };
  std::int32_t m_last_y { 0 };
  std::uint32_t m_count { 0 };
};

struct WheelLines {
  float x { 0 };
  float y { 0 };
};

// Lines to scroll for a wheel turn of (dx, dy) notches as SDL reports them
// (positive y away from the user, positive x to the right): with shift held
// a vertical turn scrolls sideways; a sideways tilt scrolls the other way
// round, as content follows the tilt.
inline WheelLines wheel_lines(float dx, float dy, bool shift) {
  if (shift && dx == 0) return {kWheelScrollChars * dy, 0};
  return {-(kWheelScrollChars * dx), kWheelScrollLines * dy};
}

}  // namespace loom_linux::platform

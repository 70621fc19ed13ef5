#pragma once
// Geometry values of the layout engine: sizes, points and four-sided rects
// over any member type, the two axes, and the space offered to a box on one
// axis (a definite length, or a min-content / max-content constraint).
// Every length is in device pixels.

#include <cstdint>
#include <optional>

namespace layout {

enum class Axis : uint8_t { Horizontal, Vertical };

inline constexpr Axis other_axis(Axis axis) {
  return axis == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
}

template <class T>
struct Size {
  T width {};
  T height {};

  constexpr T& get(Axis axis) { return axis == Axis::Horizontal ? width : height; }
  constexpr const T& get(Axis axis) const { return axis == Axis::Horizontal ? width : height; }
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

template <class T>
struct Point {
  T x {};
  T y {};

  constexpr T& get(Axis axis) { return axis == Axis::Horizontal ? x : y; }
  constexpr const T& get(Axis axis) const { return axis == Axis::Horizontal ? x : y; }
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Four edges. `start(axis)` is left or top, `end(axis)` right or bottom.
template <class T>
struct Rect {
  T left {};
  T right {};
  T top {};
  T bottom {};

  static constexpr Rect all(T value) { return Rect { value, value, value, value }; }
  constexpr T& start(Axis axis) { return axis == Axis::Horizontal ? left : top; }
  constexpr const T& start(Axis axis) const { return axis == Axis::Horizontal ? left : top; }
  constexpr T& end(Axis axis) { return axis == Axis::Horizontal ? right : bottom; }
  constexpr const T& end(Axis axis) const { return axis == Axis::Horizontal ? right : bottom; }
  // Sum of both edges on an axis (only for arithmetic member types).
  constexpr T sum(Axis axis) const { return start(axis) + end(axis); }
  constexpr Size<T> sums() const { return { left + right, top + bottom }; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The space a parent offers a box on one axis.
class AvailableSpace {
 public:
  enum class Kind : uint8_t { Definite, MinContent, MaxContent };

  constexpr AvailableSpace() = default;
  static constexpr AvailableSpace definite(float value) { return AvailableSpace(Kind::Definite, value); }
  static constexpr AvailableSpace min_content() { return AvailableSpace(Kind::MinContent, 0.0f); }
  static constexpr AvailableSpace max_content() { return AvailableSpace(Kind::MaxContent, 0.0f); }

  constexpr Kind kind() const { return m_kind; }
  constexpr bool is_definite() const { return m_kind == Kind::Definite; }
  constexpr bool is_min_content() const { return m_kind == Kind::MinContent; }
  constexpr bool is_max_content() const { return m_kind == Kind::MaxContent; }
  // The length of a definite space; 0 for the constraints.
  constexpr float value() const { return m_value; }
  constexpr std::optional<float> as_definite() const {
    return is_definite() ? std::optional<float>(m_value) : std::nullopt;
  }
  // A definite space shrunk by `amount` (floored at 0); constraints stay.
  constexpr AvailableSpace minus(float amount) const {
    if (!is_definite()) return *this;
    float v = m_value - amount;
    return definite(v > 0.0f ? v : 0.0f);
  }
  friend constexpr bool operator==(const AvailableSpace&, const AvailableSpace&) = default;

 private:
  constexpr AvailableSpace(Kind kind, float value) : m_kind(kind), m_value(value) {}
  Kind m_kind { Kind::MaxContent };
  float m_value { 0.0f };
};

}  // namespace layout

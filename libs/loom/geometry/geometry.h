/*
 * Plain value types whose arithmetic works field by field, so one template serves logical pixels,
 * device pixels and bare numbers. Bounds builds its overlap, union and hit test on the comparison
 * helpers in detail, which pick the ordering that suits the unit. The refinements mirror the
 * records with optional fields, and a child list of fixed capacity stands apart from them.
 */
#pragma once
// Geometric records over a length unit: Point, Size, Bounds (origin at the
// top-left, y grows downwards), Edges, Corners, their all-optional
// refinements, and the conversions between logical and device pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "loom/geometry/units.h"

namespace loom::geometry {

namespace detail {
inline float raw(Pixels p) { return p.value; }
inline float raw(float f) { return f; }
// Pixels and floating-point values go through the total_ helpers; other types need only operator<,
// and a tie returns a.
template <class T>
T min_of(T a, T b) {
  if constexpr (std::is_same_v<T, Pixels>) return Pixels(total_min(a.value, b.value));
  else if constexpr (std::is_floating_point_v<T>) return total_min(a, b);
  else return b < a ? b : a;
}
template <class T>
T max_of(T a, T b) {
  if constexpr (std::is_same_v<T, Pixels>) return Pixels(total_max(a.value, b.value));
  else if constexpr (std::is_floating_point_v<T>) return total_max(a, b);
  else return a < b ? b : a;
}
// Uses the same ordering as min_of and max_of, so hit tests agree with the overlaps and unions
// built from those.
template <class T>
bool less(T a, T b) {
  if constexpr (std::is_same_v<T, Pixels>) return total_cmp(a.value, b.value) < 0;
  else if constexpr (std::is_floating_point_v<T>) return total_cmp(a, b) < 0;
  else return a < b;
}
}  // namespace detail

// Fields start value-initialized, which is zero for numbers.
template <class T>
struct Point {
  T x {};
  T y {};
  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
  // The braces refuse a narrowing result, so T times float must convert to T without one. As a
  // template member this is checked only where scale() is used.
  Point scale(float f) const { return {x * f, y * f}; }
};

template <class T>
struct Size {
  T width {};
  T height {};
  friend bool operator==(const Size&, const Size&) = default;
  Size scale(float f) const { return {width * f, height * f}; }
};

// The bottom corners run left then right here, while Corners lists bottom_right first, so one's
// order cannot index the other.
enum class Corner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

template <class T>
struct Bounds {
  Point<T> origin {};
  Size<T> size {};
  friend bool operator==(const Bounds&, const Bounds&) = default;

  // The corners are not sorted: from (10, 10) to (4, 4) the size is -6 on both axes.
  static Bounds from_corners(Point<T> top_left, Point<T> bottom_right) {
    return {top_left, {bottom_right.x - top_left.x, bottom_right.y - top_left.y}};
  }
  Point<T> bottom_right() const { return {origin.x + size.width, origin.y + size.height}; }
  Point<T> corner(Corner which) const {
    switch (which) {
      case Corner::TopLeft:
        return origin;
      case Corner::TopRight:
        return {origin.x + size.width, origin.y};
      case Corner::BottomLeft:
        return {origin.x, origin.y + size.height};
      case Corner::BottomRight:
        return bottom_right();
    }
    // Reached only by a value outside the enumerators.
    return origin;
  }
  Point<T> center() const { return {origin.x + size.width / 2.0f, origin.y + size.height / 2.0f}; }
  // The overlap; never a negative size.
  Bounds intersect(const Bounds& other) const {
    Point<T> top_left {detail::max_of(origin.x, other.origin.x), detail::max_of(origin.y, other.origin.y)};
    auto a = bottom_right();
    auto b = other.bottom_right();
    Point<T> far {detail::min_of(a.x, b.x), detail::min_of(a.y, b.y)};
    // Bounds that do not meet give size zero at the larger origin: spans 0 to 10 and 20 to 30
    // yield origin 20 and width max(-10, 0) = 0.
    return {top_left, {detail::max_of(far.x - top_left.x, T {}), detail::max_of(far.y - top_left.y, T {})}};
  }
  // Empty bounds still count: a zero-sized one at (0, 0) joined with origin (10, 10) and size 5 by
  // 5 gives (0, 0) and 15 by 15.
  Bounds union_with(const Bounds& other) const {
    Point<T> top_left {detail::min_of(origin.x, other.origin.x), detail::min_of(origin.y, other.origin.y)};
    auto a = bottom_right();
    auto b = other.bottom_right();
    Point<T> far {detail::max_of(a.x, b.x), detail::max_of(a.y, b.y)};
    return from_corners(top_left, far);
  }
  // origin <= point < origin + size on both axes.
  bool contains_point(const Point<T>& point) const {
    // With the far edge left out, a point on the border of two adjoining bounds falls in one of
    // them, and a zero size contains nothing. For 0 to 10, 0 is inside and 10 is not.
    auto far = bottom_right();
    return !detail::less(point.x, origin.x) && !detail::less(point.y, origin.y) && detail::less(point.x, far.x) &&
           detail::less(point.y, far.y);
  }
  // Scales about the coordinate origin, not the bounds' own corner: origin 10 and size 5 at factor
  // 2 become 20 and 10.
  Bounds scale(float f) const { return {origin.scale(f), size.scale(f)}; }
};

// Each component times the scale factor, rounded half away from zero and
// saturated, on its own.
Bounds<DevicePixels> to_device_pixels(const Bounds<Pixels>& bounds, float scale_factor);

// Field order is top, right, bottom, left; code that fills this by position, as the pixel
// conversions do, relies on it.
template <class T>
struct Edges {
  T top {};
  T right {};
  T bottom {};
  T left {};
  friend bool operator==(const Edges&, const Edges&) = default;
  static Edges all(T value) { return {value, value, value, value}; }
  Edges scale(float f) const { return {top * f, right * f, bottom * f, left * f}; }
};

// Runs clockwise from the top left, and positional initializers depend on that order.
template <class T>
struct Corners {
  T top_left {};
  T top_right {};
  T bottom_right {};
  T bottom_left {};
  friend bool operator==(const Corners&, const Corners&) = default;
  static Corners all(T value) { return {value, value, value, value}; }
  Corners scale(float f) const { return {top_left * f, top_right * f, bottom_right * f, bottom_left * f}; }
};

// An empty field means no value was given and compares unequal to one set to zero; the other
// refinements work the same way.
template <class T>
struct PointRefinement {
  std::optional<T> x;
  std::optional<T> y;
  friend bool operator==(const PointRefinement&, const PointRefinement&) = default;
};
template <class T>
struct SizeRefinement {
  std::optional<T> width;
  std::optional<T> height;
  friend bool operator==(const SizeRefinement&, const SizeRefinement&) = default;
};
template <class T>
struct EdgesRefinement {
  std::optional<T> top;
  std::optional<T> right;
  std::optional<T> bottom;
  std::optional<T> left;
  friend bool operator==(const EdgesRefinement&, const EdgesRefinement&) = default;
};
template <class T>
struct CornersRefinement {
  std::optional<T> top_left;
  std::optional<T> top_right;
  std::optional<T> bottom_right;
  std::optional<T> bottom_left;
  friend bool operator==(const CornersRefinement&, const CornersRefinement&) = default;
};

// Each of the four values in pixels, on its own.
Edges<Pixels> four_sided_lengths_to_pixels(const Edges<FixedLength>& lengths, Pixels rem_size);
Corners<Pixels> four_sided_lengths_to_pixels(const Corners<FixedLength>& lengths, Pixels rem_size);
// Top and bottom against the reference height, right and left against the width.
Edges<Pixels> four_sided_definite_lengths_to_pixels(const Edges<FixedOrFractionLength>& lengths,
                                                    const Size<FixedLength>& reference, Pixels rem_size);

// The child list of a spatial-tree node: at most 12 indices.
class NodeChildren {
 public:
  // The count is kept in eight bits, so a capacity above 255 would need a wider m_count.
  static constexpr std::size_t kCapacity = 12;
  void push(std::uint64_t index);
  std::size_t size() const { return m_count; }
  const std::uint64_t* begin() const { return m_items.data(); }
  const std::uint64_t* end() const { return m_items.data() + m_count; }
  // The index is not checked; it must be below size(), as places past that hold no child.
  std::uint64_t operator[](std::size_t i) const { return m_items[i]; }

 private:
  std::array<std::uint64_t, kCapacity> m_items {};
  std::uint8_t m_count { 0 };
};

}  // namespace loom::geometry

#pragma once
// How a path is turned into triangles: fill or stroke options.

#include <cstdint>

namespace loom::scene {

enum class FillRule : std::uint8_t { EvenOdd, NonZero };

struct FillOptions {
  // The farthest a curve may lie from its flattened polyline, in the
  // path's units.
  float tolerance { 0.1f };
  FillRule fill_rule { FillRule::EvenOdd };
  // Crossing edges are split where they cross, so self-intersecting
  // outlines fill by the rule.
  bool handle_intersections { true };
  friend bool operator==(const FillOptions&, const FillOptions&) = default;
};

enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, MiterClip, Round, Bevel };

struct StrokeOptions {
  float line_width { 1 };
  LineCap start_cap { LineCap::Butt };
  LineCap end_cap { LineCap::Butt };
  LineJoin line_join { LineJoin::Miter };
  // The longest miter as a multiple of the line width, past which it is
  // cut there (MiterClip) or becomes a bevel (Miter); at least 1.
  float miter_limit { 4 };
  float tolerance { 0.1f };

  static StrokeOptions with_width(float width) {
    StrokeOptions o;
    o.line_width = width;
    return o;
  }
  friend bool operator==(const StrokeOptions&, const StrokeOptions&) = default;
};

}  // namespace loom::scene

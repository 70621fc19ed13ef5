/*
 * Checks the scrollbar's arithmetic in both directions without a window: from scroll offset to
 * thumb rectangle, and from pointer position back to offset. Offsets run from 0 at the start to
 * minus the maximum at the end. The second test feeds the geometry computed by the first function
 * into the inverse one, so both must agree on track and thumb length.
 */
#include "headless/components/scrollbar/scrollbar_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace headless::components::scrollbar {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Bounds<Pixels> rect(float x, float y, float w, float h) { return {{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}}; }

// The thumb travels over the track less its own length. With a 100 px track and a 25 px thumb the
// room is 75, so half way is 5 + 37.5 = 42.5 and the end is 5 + 75 = 80. Padding of 10 at both
// ends shortens the track to 15..95, and half of those 80 px gives a 40 px thumb.
TEST(ScrollbarGeometry, OffsetToThumbRectangle) {
  const Bounds<Pixels> strip = rect(188, 0, 12, 110);  // track 5..105
  struct Case {
    const char* name;
    ThumbInput input;
    std::optional<Bounds<Pixels>> expected;
  };
  const Case cases[] = {
      {"100 px over 10 000: the 25 px minimum", {Axis::Vertical, strip, 9900, 100, 0}, rect(188, 5, 8, 25)},
      {"at -max the end touches the track end", {Axis::Vertical, strip, 9900, 100, -9900}, rect(188, 80, 8, 25)},
      {"half way", {Axis::Vertical, strip, 9900, 100, -4950}, rect(188, 42.5f, 8, 25)},
      {"a NaN offset is the top", {Axis::Vertical, strip, 9900, 100, kNaN}, rect(188, 5, 8, 25)},
      {"a positive offset is the top", {Axis::Vertical, strip, 9900, 100, 50}, rect(188, 5, 8, 25)},
      {"-inf is the end", {Axis::Vertical, strip, 9900, 100, -kInf}, rect(188, 80, 8, 25)},
      {"half the content in view", {Axis::Vertical, strip, 100, 100, -50}, rect(188, 30, 8, 50)},
      {"track padding", {Axis::Vertical, strip, 100, 100, 0, 5, 10, 10}, rect(188, 15, 8, 40)},
      {"horizontal", {Axis::Horizontal, rect(0, 88, 100, 12), 100, 100, 0}, rect(5, 88, 45, 8)},
      {"content that fits", {Axis::Vertical, strip, 0, 100, 0}, std::nullopt},
      {"a viewport shorter than 25 px", {Axis::Vertical, strip, 1000, 20, 0}, std::nullopt},
      {"no viewport", {Axis::Vertical, strip, 1000, 0, 0}, std::nullopt},
      {"a NaN max offset", {Axis::Vertical, strip, kNaN, 100, 0}, std::nullopt},
      {"an infinite max offset", {Axis::Vertical, strip, kInf, 100, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = thumb_geometry(c.input);
    ASSERT_EQ(g.has_value(), c.expected.has_value());
    // The assertion above has made both sides agree, so there is no expected rectangle to compare
    // here.
    if (!g) continue;
    EXPECT_EQ(g->thumb, *c.expected);
  }
}

TEST(ScrollbarGeometry, PointerToOffset) {
  auto g = *thumb_geometry({Axis::Vertical, rect(188, 0, 12, 110), 9900, 100, 0});  // room 75
  struct Case {
    float pointer;
    float grab;
    float expected;
  };
  // The offset is -9900 * (pointer - 5 - grab) / 75, with the position held to 0..75. Pointer 55
  // with grab 12.5 gives 37.5 / 75, hence -4950. Infinity lands on the end, while NaN falls back
  // to the start.
  const Case cases[] = {
      {5, 0, 0},          {17.5f, 12.5f, 0},   {55, 12.5f, -4950}, {105, 12.5f, -9900},
      {500, 0, -9900},    {-500, 0, 0},        {kNaN, 0, 0},       {kInf, 0, -9900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(scrollbar_thumb_offset_for_pointer(c.pointer, 9900, c.grab, g), c.expected);
  }
  // A thumb as long as the track gives 0.
  ThumbGeometry full = g;
  // This leaves no room for travel, so the division by the room has to be avoided.
  full.thumb_length = full.track_length();
  EXPECT_EQ(scrollbar_thumb_offset_for_pointer(50, 9900, 0, full), 0);
}

}  // namespace
}  // namespace headless::components::scrollbar

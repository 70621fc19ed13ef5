/*
 * Pins the arithmetic of the geometry types at values where it could go either way: rounding ties,
 * NaN and out of range floats, mixed length units, exclusive edges and signed zero. Each test
 * builds its own values and compares the results directly, with no window or shared state. Lengths
 * in rems need a rem size in pixels, which is passed in when resolving and is fixed at 16 when
 * interpolating.
 */
#include "loom/geometry/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace loom::geometry;

TEST(Geometry, ToDevicePixelsRoundsEachComponentHalfAwayFromZero) {
  Bounds<Pixels> bounds {{px(0.5f), px(1.0f)}, {px(10.25f), px(3.0f)}};
  // The products are 0.75, 1.5, 15.375 and 4.5. The last goes to 5, where rounding half to even
  // would give 4. The height is rounded on its own and not taken from rounded edges: the bottom
  // edge at 6 less the origin at 2 would also give 4.
  auto device = to_device_pixels(bounds, 1.5f);
  EXPECT_EQ(device.origin.x.value, 1);
  EXPECT_EQ(device.origin.y.value, 2);
  EXPECT_EQ(device.size.width.value, 15);
  EXPECT_EQ(device.size.height.value, 5);
}

TEST(Geometry, ToDevicePixelsSaturates) {
  Bounds<Pixels> bounds {{px(3.0e9f), px(-3.0e9f)}, {px(std::nanf("")), px(1.0f)}};
  // Values outside the int range stop at its ends and NaN becomes 0, since a plain cast of either
  // would be undefined.
  auto device = to_device_pixels(bounds, 1.0f);
  EXPECT_EQ(device.origin.x.value, 2147483647);
  EXPECT_EQ(device.origin.y.value, -2147483647 - 1);
  EXPECT_EQ(device.size.width.value, 0);
}

TEST(Geometry, TextForms) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Percentages are cut off and not rounded, so 0.999 shows as 99%. Pixel values never use an
  // exponent: 1.0e20f prints every digit of the float nearest to it.
  const Case cases[] = {
      {px(12.5f).fmt(), "12.5px"},
      {px(12.0f).fmt(), "12px"},
      {px(12.5f).fmt_debug(), "12.5 px"},
      {rems(1.5f).fmt(), "1.5rem"},
      {DevicePixels(12).fmt(), "12 px (device)"},
      {FixedLength::rems(2).fmt(), "2rem"},
      {FixedOrFractionLength::fraction(0.5f).fmt(), "50%"},
      {FixedOrFractionLength::fraction(0.333f).fmt(), "33%"},
      {FixedOrFractionLength::fraction(0.999f).fmt(), "99%"},
      {FixedOrFractionLength::fraction(-0.5f).fmt(), "-50%"},
      {FixedOrFractionLength::fraction(std::nanf("")).fmt(), "0%"},
      {px(1.0e20f).fmt(), "100000002004087734272px"},
      {px(0.1f).fmt(), "0.1px"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Geometry, DefiniteLengthsResolveAgainstTheirAxis) {
  auto half = FixedOrFractionLength::fraction(0.5f);
  Edges<FixedOrFractionLength> edges {half, half, half, half};
  Size<FixedLength> reference {FixedLength::pixels(200), FixedLength::rems(2)};
  // Top and bottom resolve against the height, 2 rem x 16 = 32, half of which is 16. Left and
  // right resolve against the width of 200.
  auto resolved = four_sided_definite_lengths_to_pixels(edges, reference, px(16));
  EXPECT_EQ(resolved.top, px(16));
  EXPECT_EQ(resolved.bottom, px(16));
  EXPECT_EQ(resolved.right, px(100));
  EXPECT_EQ(resolved.left, px(100));
  auto fixed = four_sided_lengths_to_pixels(
      Corners<FixedLength> {FixedLength::rems(1), FixedLength::pixels(3), FixedLength::rems(0.5f), px(2)}, px(16));
  EXPECT_EQ(fixed, (Corners<Pixels> {px(16), px(3), px(8), px(2)}));
}

TEST(Geometry, LerpUsesTheEndUnitAtSixteenPixelsPerRem) {
  // The start is converted to the unit of the end: 1 rem is 16 px, and halfway to 32 px is 24 px.
  // The other way round, halfway from 16 px to 32 px is again 24 px, given as 1.5 rem.
  auto a = lerp_fixed_length(FixedLength::rems(1), FixedLength::pixels(32), 0.5f);
  EXPECT_EQ(a, FixedLength::pixels(24));
  auto b = lerp_fixed_length(FixedLength::pixels(16), FixedLength::rems(2), 0.5f);
  EXPECT_EQ(b, FixedLength::rems(1.5f));
  // Auto and fractions have no fixed size to blend with, so at 0.5 the start value comes back
  // unchanged.
  EXPECT_EQ(lerp_length(Length::auto_(), Length(px(10)), 0.5f), Length::auto_());
  EXPECT_EQ(lerp_length(Length(px(10)), Length(FixedOrFractionLength::fraction(0.5f)), 0.5f), Length(px(10)));
  EXPECT_EQ(lerp_length(std::optional<Length>(), std::optional<Length>(Length(px(1))), 0.5f), std::nullopt);
}

TEST(Geometry, AddFixedLengthsOnlyInOneUnit) {
  EXPECT_EQ(add_fixed_lengths(Length(px(1)), Length(px(4))), FixedLength::pixels(5));
  EXPECT_EQ(add_fixed_lengths(Length(FixedLength::rems(1)), Length(FixedLength::rems(2))), FixedLength::rems(3));
  // No rem size is passed in, so mixed units cannot be added and the result is empty.
  EXPECT_EQ(add_fixed_lengths(Length(FixedLength::rems(1)), Length(px(4))), std::nullopt);
  EXPECT_EQ(add_fixed_lengths(Length::auto_(), Length(px(4))), std::nullopt);
}

TEST(Geometry, CornersIntersectUnionAndContainment) {
  // Spans x from 1 to 11 and y from 2 to 22.
  Bounds<Pixels> b {{px(1), px(2)}, {px(10), px(20)}};
  EXPECT_EQ(b.corner(Corner::TopRight), (Point<Pixels> {px(11), px(2)}));
  EXPECT_EQ(b.corner(Corner::BottomLeft), (Point<Pixels> {px(1), px(22)}));
  EXPECT_EQ(b.corner(Corner::BottomRight), (Point<Pixels> {px(11), px(22)}));
  Bounds<Pixels> far {{px(50), px(50)}, {px(5), px(5)}};
  // The two do not overlap. Plain subtraction would give a negative width of 11 - 50 = -39, so the
  // size is held at zero.
  EXPECT_EQ(b.intersect(far).size, (Size<Pixels> {px(0), px(0)}));
  // Runs from (1, 2) to the far corner at (55, 55), hence 54 by 53.
  EXPECT_EQ(b.union_with(far), (Bounds<Pixels> {{px(1), px(2)}, {px(54), px(53)}}));
  EXPECT_TRUE(b.contains_point({px(1), px(2)}));
  // The left and top edges belong to the bounds, but x = 11 on the right edge does not.
  EXPECT_FALSE(b.contains_point({px(11), px(2)}));
  EXPECT_EQ(b.center(), (Point<Pixels> {px(6), px(12)}));
}

TEST(Geometry, TotalOrderPutsNegativeZeroBeforeZero) {
  // The < operator treats the two zeros as equal and finds no order for NaN. total_cmp orders
  // both, with a positive NaN above infinity.
  EXPECT_LT(total_cmp(-0.0f, 0.0f), 0);
  EXPECT_LT(total_cmp(-1.0f, -0.5f), 0);
  EXPECT_GT(total_cmp(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()), 0);
}

TEST(GeometryDeathTest, ThirteenthNodeChildStops) {
  NodeChildren children;
  // Twelve children fill the container. One more ends the process with a message instead of
  // growing or dropping the child, which is why this is a death test.
  for (std::uint64_t i = 0; i < 12; ++i) children.push(i);
  EXPECT_EQ(children.size(), 12u);
  EXPECT_DEATH(children.push(12), "node children are full");
}

}  // namespace

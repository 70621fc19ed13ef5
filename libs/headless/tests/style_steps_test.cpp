/*
 * Pins the sizes that the style step functions write into a style refinement for select rows and
 * drawers. Most tests pass an empty refinement with a size index and read the fields back. One
 * lays a drawer out in a real window, because its limit only shows once the layout is resolved.
 * The death tests cover indices that the functions refuse.
 */
#include "headless/style_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "headless/components/bounds_probe.h"
#include "loom/tests/view_fixture.h"

namespace headless {
namespace {

using loom::app::App;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::window::Window;

// 4, 8, 12, 16, 24, 32, 40, 48, 64: the spacing tokens at 1×.
constexpr std::array<float, 9> kSpace {4, 8, 12, 16, 24, 32, 40, 48, 64};

TEST(StyleSteps, SelectItemRowAndIndicatorBySize) {
  struct Case {
    std::uint8_t size;
    float height, right, indicator;
  };
  // Size 0 takes its height of 24 from scale index 4, and sizes 1 and 2 take the next two entries.
  // Size 7 gives the same result as 2, so larger sizes fall back to the largest row.
  const Case cases[] = {{0, 24, 16, 16}, {1, 32, 24, 24}, {2, 40, 32, 24}, {7, 40, 32, 24}};
  for (const auto& c : cases) {
    auto row = select_item_row_style({}, c.size, kSpace);
    // The size is cast to int for the message, since a std::uint8_t would be streamed as a
    // character.
    EXPECT_FLOAT_EQ(row.size.height->definite.value, c.height) << int(c.size);
    EXPECT_FLOAT_EQ(row.padding.right->value, c.right) << int(c.size);
    EXPECT_FLOAT_EQ(row.padding.left->value, 0);
    EXPECT_EQ(row.align_items, loom::style::AlignItems::Center);
    EXPECT_EQ(row.justify_content, loom::style::AlignContent::Start);
    auto mark = select_item_indicator_style({}, c.size, kSpace);
    EXPECT_FLOAT_EQ(mark.size.width->definite.value, c.indicator) << int(c.size);
    EXPECT_FLOAT_EQ(mark.size.height->definite.value, c.indicator);
    EXPECT_EQ(mark.justify_content, loom::style::AlignContent::Center);
  }
}

TEST(StyleSteps, DrawerSectionPaddingsBySize) {
  // Expected padding for drawer sizes 0 to 4, the same at the top and on the left.
  const float top[] = {16, 16, 24, 24, 32};
  for (std::uint8_t k = 0; k < 5; ++k) {
    auto s = drawer_top_section_padding_style({}, k, kSpace);
    EXPECT_FLOAT_EQ(s.padding.top->value, top[k]);
    EXPECT_FLOAT_EQ(s.padding.left->value, top[k]);
    EXPECT_EQ(s.justify_content, loom::style::AlignContent::SpaceBetween);
    // The two vertical paddings are passed in by the caller: sizes 0 and 1 use the first, larger
    // ones the second. The sides stay unset, so padding given elsewhere is not overwritten.
    auto v = drawer_section_vertical_padding_style({}, k, 6, 10);
    EXPECT_FLOAT_EQ(v.padding.top->value, k <= 1 ? 6 : 10);
    EXPECT_FLOAT_EQ(v.padding.bottom->value, k <= 1 ? 6 : 10);
    EXPECT_FALSE(v.padding.left.has_value());
  }
}

TEST(StyleSteps, DrawerSizeByEdge) {
  // The arguments after the style are the edge and then the size. At edge 0 the size sets the
  // height, the width fills the container and the height is capped at 80 percent.
  auto top = drawer_content_size_style({}, 0, 1);
  EXPECT_EQ(top.size.height->definite, loom::geometry::DefiniteLength::rems(23.75f));
  EXPECT_EQ(top.size.width->definite, loom::geometry::DefiniteLength::fraction(1));
  EXPECT_EQ(top.max_size.height->definite, loom::geometry::DefiniteLength::fraction(0.8f));
  auto left = drawer_content_size_style({}, 2, 4);
  EXPECT_EQ(left.size.width->definite, loom::geometry::DefiniteLength::rems(48.75f));
  // At edge 2 the size sets the width instead, so no height cap is written.
  EXPECT_FALSE(left.max_size.height.has_value());
}

TEST(StyleSteps, ASize4DrawerAtTheLeftEdgeTakesAtMost80PercentOfItsContainer) {
  std::optional<Bounds<Pixels>> seen;
  loom::tests::ViewWindow t([&](Window&, App&) {
    loom::components::Div panel;
    *panel.interactivity.base_style = drawer_content_size_style({}, 2, 4);
    // The probe sits inside the panel and reports the bounds the layout gave it, not the ones the
    // style asked for.
    panel.children.push_back(components::BoundsProbe::over_parent([&](const auto& b, Window&, App&) { seen = b; }).into_element());
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.size.width = loom::geometry::Length(loom::geometry::px(500));
          s.size.height = loom::geometry::Length(loom::geometry::px(300));
        })
        .child(std::move(panel).into_element())
        .into_element();
  });
  t.frame();
  // Guards the dereferences below in case the probe never ran.
  ASSERT_TRUE(seen.has_value());
  // 80 percent of the 500 px container is 400 px, and this cap wins over the 780 px asked for.
  EXPECT_FLOAT_EQ(seen->size.width.value, 400);  // 48.75 rem is 780 px
  EXPECT_FLOAT_EQ(seen->size.height.value, 300);
}

TEST(StyleStepsDeathTest, AnIndexPastTheScaleOrASizePastFourStops) {
  // Four steps end at index 3, while the smallest row already needs index 4, so the function must
  // stop instead of reading past the array.
  const std::array<float, 4> short_scale {4, 8, 12, 16};
  // The expected message is a regular expression, so its parentheses are escaped.
  EXPECT_DEATH(select_item_row_style({}, 0, short_scale), "space scale index 4 is out of range \\(the scale has 4 steps\\)");
  EXPECT_DEATH(drawer_content_size_style({}, 0, 5), "drawer size 5 is out of range");
}

}  // namespace
}  // namespace headless

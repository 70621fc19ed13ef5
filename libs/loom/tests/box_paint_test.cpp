/*
 * Draws styled boxes in a test window and checks what reaches the scene. Most tests compare the
 * frame's text, which lists each primitive in paint order with its position, size and any clip;
 * others read radii, alpha or glass values from the last scene. Between them they cover paint
 * order, clamping, shadows, opacity, clipping, outlines and sizes that are not finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view_fixture.h"

namespace loom::tests {

using components::div;
using geometry::px;
using style::StyleRefinement;

// The shadow lies between the two box-sized quads, background and border. The child starts at y 1,
// below the top border. The outline reaches 2 + 1 = 3 pixels out, and 4 at the top where the
// border adds one, hence 106x27 at -3,-4.
TEST(BoxPainting, StepsPaintInOrderAndTheChildrenBetweenBorderAndOutline) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 100, 20);
          s.background = style::Background::solid(gray(0.9f));
          s.box_shadow = std::vector<style::BoxShadow> {{px(4), gray(0), false, {px(0), px(2)}, px(0)}};
          s.border_color = gray(0.1f);
          s.border_widths.top = geometry::AbsoluteLength(px(1));
          s.outline_color = gray(0.2f);
          s.outline_width = geometry::AbsoluteLength(px(2));
          s.outline_offset = geometry::AbsoluteLength(px(1));
        })
        .child(swatch(10, 10).into_element())
        .into_element();
  });
  EXPECT_EQ(t.frame(),
            "1 quad 0,0 100x20\n"
            "2 shadow 0,2 100x20\n"
            "3 quad 0,0 100x20\n"
            "4 quad 0,1 10x10\n"
            "5 quad -3,-4 106x27 clip 0,0 1024x768\n");
}

// The radius of 30 is cut to 20, half of the 40 pixel side, and then doubled by the scale factor
// to 40. The box itself doubles from 100x40 to 200x80.
TEST(BoxPainting, RadiiClampToHalfTheSmallerSideAndScaleToDevicePixels) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 100, 40);
          s.background = style::Background::solid(gray(0.5f));
          s.corner_radii.top_left = geometry::AbsoluteLength(px(30));
        })
        .into_element();
  });
  t.platform_window().set_scale_factor(2);
  t.update([](window::Window& w, app::App& app) { w.bounds_changed(app); });
  EXPECT_EQ(t.frame(), "1 quad 0,0 200x80\n");
  EXPECT_EQ(t.platform_window().last_scene().quads()[0].corner_radii.top_left, px(40));
}

// The outer box has a background with alpha 0 and a border colour without a width, so it adds
// nothing. The one quad is the child's gradient: transparency drops a solid fill but not a
// gradient.
TEST(BoxPainting, TransparentBackgroundsAndBordersWithoutWidthPaintNothing) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 10, 10);
          s.background = style::Background::solid({0, 0, 1, 0});
          s.border_color = gray(0);
        })
        .child(div()
                   .style([](StyleRefinement& s) {
                     sized(s, 5, 5);
                     style::LinearGradient g;
                     g.stop_count = 2;
                     s.background = style::Background::linear(g);  // transparent stops still paint
                   })
                   .into_element())
        .into_element();
  });
  EXPECT_EQ(t.frame(), "1 quad 0,0 5x5\n");
}

// The list is painted back to front, so the outer shadow listed second comes first, moved by its
// offset to 1,1. The inset one shrinks by 4 on each side: 100x50 becomes 92x42 at 4,4.
TEST(BoxPainting, InsetShadowsShrinkAndTheFirstShadowEndsOnTop) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 100, 50);
          s.corner_radii.top_left = geometry::AbsoluteLength(px(2));
          s.box_shadow = std::vector<style::BoxShadow> {
              {px(0), gray(0.1f), true, {}, px(4)},
              {px(0), gray(0.2f), false, {px(1), px(1)}, px(0)},
          };
        })
        .into_element();
  });
  EXPECT_EQ(t.frame(),
            "1 shadow 1,1 100x50\n"
            "2 shadow 4,4 92x42\n");
  const auto& shadows = t.platform_window().last_scene().shadows();
  EXPECT_EQ(shadows[1].corner_radii.top_left, px(0)) << "2 - 4, not below 0";
  EXPECT_EQ(shadows[1].inset, 1u);
}

// Opacity is limited to the range 0 to 1, with 3 counting as 1 and NaN as 0. At 0.5 the
// background's alpha goes from 0.8 to 0.4 and the shadow's from 0.6 to 0.3.
TEST(BoxPainting, OpacityScalesQuadAndShadowAlphaButNotGlass) {
  for (float opacity : {0.5f, 3.0f, NAN}) {
    ViewWindow t([opacity](window::Window&, app::App&) {
      return div()
          .style([opacity](StyleRefinement& s) {
            sized(s, 100, 50);
            s.opacity = opacity;
            s.background = style::Background::solid({0, 0, 0, 0.8f});
            s.box_shadow = std::vector<style::BoxShadow> {{px(2), {0, 0, 0, 0.6f}, false, {}, px(0)}};
            s.glass_type = style::GlassType::Frosted;
          })
          .into_element();
    });
    t.frame();
    const auto& scene = t.platform_window().last_scene();
    const float factor = opacity > 1 ? 1.0f : (std::isnan(opacity) ? 0.0f : opacity);
    // The quad is there even when the factor is 0, unlike a solid background whose own alpha is 0.
    ASSERT_EQ(scene.quads().size(), 1u);
    EXPECT_FLOAT_EQ(scene.quads()[0].fill.color.a, 0.8f * factor) << opacity;
    EXPECT_FLOAT_EQ(scene.shadows()[0].color.a, 0.6f * factor) << opacity;
    ASSERT_EQ(scene.glasses().size(), 1u);
    // The same thickness for each opacity, including 0.
    EXPECT_EQ(scene.glasses()[0].thickness_px, 10.0f);
  }
}

// A large box at scale factor 2 pushes the thickness to its limit; the 100x50 box above, at 10,
// stays under it.
TEST(BoxPainting, GlassThicknessIsCappedAt25DevicePixels) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 400, 300);
          s.glass_type = style::GlassType::Liquid;
        })
        .into_element();
  });
  t.platform_window().set_scale_factor(2);
  t.update([](window::Window& w, app::App& app) { w.bounds_changed(app); });
  t.frame();
  EXPECT_EQ(t.platform_window().last_scene().glasses().at(0).thickness_px, 25.0f);
  EXPECT_FLOAT_EQ(t.platform_window().last_scene().glasses().at(0).blur_radius, 10.0f);
}

// The child asks for 300x300. As a flex item it shrinks to 96 wide, which is 100 less the two 2
// pixel borders, but keeps its height of 300 and so runs past the bottom. The clip begins under
// the top border and ends above the bottom one: 100 - 4 = 96 high.
TEST(BoxPainting, OverflowOnOneAxisClipsInsideAVisibleBorder) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 100, 100);
          s.overflow.x = style::Overflow::Hidden;
          s.border_color = gray(0);
          s.border_widths = {geometry::AbsoluteLength(px(2)), geometry::AbsoluteLength(px(2)),
                             geometry::AbsoluteLength(px(2)), geometry::AbsoluteLength(px(2))};
          s.display = style::Display::Flex;
        })
        .child(swatch(300, 300).into_element())
        .into_element();
  });
  EXPECT_EQ(t.frame(),
            "1 quad 0,0 100x100\n"
            "2 quad 2,2 96x300 clip 0,2 100x96\n");
}

// Width 2 plus offset 1 moves each edge out by 3, so 100x20 at 0,0 becomes 106x26 at -3,-3.
TEST(BoxPainting, OutlineGrowsByWidthAndOffset) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, 100, 20);
          s.outline_color = gray(0);
          s.outline_width = geometry::AbsoluteLength(px(2));
          s.outline_offset = geometry::AbsoluteLength(px(1));
        })
        .into_element();
  });
  EXPECT_EQ(t.frame(), "1 quad -3,-3 106x26 clip 0,0 1024x768\n");
}

// Puts NaN and infinity into sizes, padding, shadow values and pointer positions. What gets
// painted is left open; the test asks only that drawing and input return and that a draw took
// place.
TEST(BoxPainting, NanSizesAndOffsetsNeverStopTheFrame) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) {
          sized(s, NAN, 10);
          s.padding.left = geometry::DefiniteLength(px(INFINITY));
          s.box_shadow = std::vector<style::BoxShadow> {{px(NAN), gray(0), false, {px(NAN), px(0)}, px(NAN)}};
        })
        .child(swatch(10, NAN).into_element())
        .into_element();
  });
  (void)t.frame();
  (void)t.move_to(NAN, NAN);
  (void)t.press(INFINITY, 0);
  EXPECT_GE(t.draw_count(), 1u);
}

}  // namespace loom::tests

/*
 * Checks the Shadow UI drawer, toast and tooltip in light and dark mode against the Theme's
 * polychromy. The drawer is opened by a real click on a popover trigger and measured in the
 * painted scene after its entrance. The toast and tooltip are not painted: their style functions
 * run on a bare state or element, and the resulting style is read back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "headless/components/button/button.h"
#include "headless/components/kit_style.h"
#include "headless/components/popover/popover_root.h"
#include "headless/components/tooltip/tooltip.h"
#include "headless/tests/overlay_fixture.h"
#include "shadow-ui/components/drawer/drawer_content.h"
#include "shadow-ui/components/toaster/toast.h"
#include "shadow-ui/components/tooltip/tooltip.h"
#include "xlog/xlog.h"

namespace shadow_ui::components {
namespace {

using namespace std::chrono_literals;
using color::Hsla;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
using theme::Theme;
namespace hc = headless::components;
namespace hp = headless::components::popover;


// The kit is chosen at creation and the mode is set afterwards, so the callers read their expected
// colours from the Theme only once both are in place.
Theme shadow_theme(bool dark) {
  Theme t = Theme::create(1, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

TEST(ShadowUIPanelOverlayTest, ADrawerIsMutedStep2AndAtMostEightyPercentOfTheWindow) {
  using hp::DrawerPlacement;
  // The window is 800 by 600. On the right, size 4 is held to 80% of 800, which is 640, with the
  // full height of 600. At the bottom, 380 is below the limit of 480 and stays as it is, with the
  // full width of 800.
  const struct {
    DrawerPlacement side;
    std::uint8_t size;
    float w, h;
  } cases[] = { { DrawerPlacement::Right, 4, 640, 600 }, { DrawerPlacement::Left, 0, 320, 600 },
                { DrawerPlacement::Bottom, 1, 800, 380 } };
  for (const bool dark : { false, true }) {
    for (const auto& c : cases) {
      const std::string name = "side " + std::to_string(static_cast<int>(c.side)) + (dark ? " dark" : " light");
      headless::tests::OverlayWindow w;
      w.with_app([&](App& app) { app.set_global(shadow_theme(dark)); });
      // Starts before the drawer is built, since its content logs while it is being styled.
      xlog::ScopedCapture capture;
      *w.build = [&](Window&, App&) {
        // This callback runs again at each draw and refers to the loop's locals by reference, so
        // the window must not draw after this iteration ends. `w` is itself a local of the
        // iteration, which keeps to that.
        hp::PopoverRoot<hc::drawer::DrawerContent> root(ElementId::name("drawer"));
        hp::PopoverAnchor a;
        a.popover_anchor_type = hp::PopoverAnchorType::Drawer;
        root.anchor = a;
        auto b = hc::button::Button::make(ElementId::name("trigger"));
        // The trigger is 20 by 20 in the window's top left corner, so the click at (10, 10) hits
        // its centre.
        b.base->base_style->size.width = loom::geometry::Length(px(20));
        b.base->base_style->size.height = loom::geometry::Length(px(20));
        root.trigger = hp::button_trigger<hc::drawer::DrawerContent>(std::move(b));
        root.content_builder = hp::make_content_builder<hc::drawer::DrawerContent>(
            [&](Window& win, App& app) -> std::optional<loom::entity::Entity<hc::drawer::DrawerContent>> {
              auto state = hc::SharedCell<hc::drawer::DrawerState>::make();
              {
                // Placement and styles are set before the content entity is made from the state,
                // and the scope ends the mutable borrow first.
                auto d = state->borrow_mut();
                d->placement = c.side;
                // The window is passed in because the size limit depends on its viewport.
                drawer::shadow_ui_drawer_content_styles(*d, c.size, app.global<Theme>(), win);
              }
              return hc::drawer::DrawerContent::new_entity(state, hp::new_popover_content(app), app);
            });
        return std::move(root).into_element();
      };
      w.redraw();
      w.click(10, 10);
      // Twenty frames of 16 ms, 320 ms in all, let the drawer finish its entrance before it is
      // measured.
      for (int i = 0; i < 20; ++i) w.advance(16ms);
      // The pointer leads to the App's own global, so the colours compared are those the drawer
      // was styled with.
      const Theme& t = *w.with_app([](App& app) { return &app.global<Theme>(); });
      const loom::scene::Quad* panel = nullptr;
      // The panel is recognised by its fill, and the last match is kept.
      for (const auto& q : w.t.platform_window().last_scene().quads()) {
        if (q.fill.color == t.polychromy().muted_scale.step(2)) panel = &q;
      }
      ASSERT_NE(panel, nullptr) << name;
      EXPECT_FLOAT_EQ(panel->bounds.size.width.value, c.w) << name;
      EXPECT_FLOAT_EQ(panel->bounds.size.height.value, c.h) << name;
      std::size_t shadows = 0;
      // Only shadows cast by the panel itself count, matched by its exact bounds.
      for (const auto& s : w.t.platform_window().last_scene().shadows()) shadows += s.element_bounds == panel->bounds;
      EXPECT_EQ(shadows, Theme::shadows_from_scale(t.polychromy())[4].size()) << name;
      EXPECT_TRUE(capture.contains("shadow_ui::components::drawer::drawer_content::drawer_content", "viewport_size="))
          << name;
    }
  }
}

TEST(ShadowUIPanelOverlayTest, AToastIsTwentyRemWideWithTwoFixedShadowsAndAGrayBorder) {
  for (const bool dark : { false, true }) {
    const Theme t = shadow_theme(dark);
    // A bare state is enough here, because the style function only records modifiers. Folding them
    // in order gives the final values.
    hc::toaster::ToastState toast;
    toaster::shadow_ui_toast_styles(toast, t);
    ASSERT_TRUE(toast.close_button);
    const auto box = loom::style::fold_style_modifiers(toast.style_modifiers);
    EXPECT_EQ(box.size.width, loom::geometry::Length(loom::geometry::FixedLength::rems(20)));
    EXPECT_EQ(box.background, loom::style::Background::solid(t.polychromy().muted_scale.step(2)));
    EXPECT_EQ(box.border_color, t.polychromy().gray_scale.step(6));
    EXPECT_EQ(box.corner_superellipse, 0.5f);
    EXPECT_EQ(box.corner_radii.top_left, loom::geometry::AbsoluteLength(px(8)));
    // The optional is tested before its size is read, and the ASSERT ends the test on a failure,
    // so the indexing below has two entries to read.
    ASSERT_TRUE(box.box_shadow && box.box_shadow->size() == 2u);
    // Black at 10% is expected in both modes, unlike the drawer, whose shadows come from the
    // scheme's scale.
    const color::Hsla shade { 0, 0, 0, 0.1f };
    EXPECT_EQ((*box.box_shadow)[0].color, shade);
    EXPECT_EQ((*box.box_shadow)[0].offset.y, px(10));
    EXPECT_EQ((*box.box_shadow)[0].blur_radius, px(15));
    // A negative spread draws the shadow in, here by 3 px on each side, so it shows mostly below
    // the box.
    EXPECT_EQ((*box.box_shadow)[0].spread_radius, px(-3));
    EXPECT_EQ((*box.box_shadow)[1].offset.y, px(4));
    EXPECT_EQ((*box.box_shadow)[1].spread_radius, px(-4));
    EXPECT_FALSE((*box.box_shadow)[1].inset);
  }
}

TEST(ShadowUIPanelOverlayTest, ATooltipIsLightTextOnTheDarkestMutedTone) {
  for (const bool dark : { false, true }) {
    const Theme t = shadow_theme(dark);
    // The styles land in the element's base style, which can be read without drawing it.
    auto tip = tooltip::shadow_ui_tooltip_container(loom::components::div(), t);
    const auto& s = *tip.interactivity.base_style;
    // Background and text are opposite ends of the same muted scale, steps 12 and 1, taken from
    // the scheme of the mode being tested.
    EXPECT_EQ(s.background, loom::style::Background::solid(t.polychromy().muted_scale.step(12)));
    EXPECT_EQ(s.text.color, t.polychromy().muted_scale.step(1));
    // The corners stay the headless tooltip's.
    const auto plain = hc::tooltip::tooltip_container_style(loom::components::div());
    EXPECT_EQ(s.corner_radii.top_left, plain.interactivity.base_style->corner_radii.top_left);
  }
}

}  // namespace
}  // namespace shadow_ui::components

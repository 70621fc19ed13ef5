/*
 * Opens headless dialogs and drawers in a test window, with the kit's style functions applied to
 * their state by hand, and measures the painted panel. A templated fixture takes a factory for the
 * content, so each case chooses its size, side and mode and shares the steps of opening and
 * searching the scene. The window is drawn once when the fixture is made, and open() must run
 * before the panel is looked up. Sections, tooltips and toasts are checked on the style values
 * alone, without a window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "headless/components/bounds_probe.h"
#include "headless/components/kit_style.h"
#include "headless/components/button/button.h"
#include "headless/components/popover/popover_root.h"
#include "headless/tests/overlay_fixture.h"
#include "radicle/components/dialog/dialog_content.h"
#include "radicle/components/drawer/drawer_content.h"
#include "radicle/components/toaster/toast.h"
#include "radicle/components/tooltip/tooltip.h"

namespace radicle::components {
namespace {

using namespace std::chrono_literals;
using color::Hsla;
using headless::components::BoundsProbe;
using headless::components::popover::PopoverAnchor;
using headless::components::popover::PopoverAnchorType;
using headless::components::popover::PopoverRoot;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
namespace hc = headless::components;
namespace hp = headless::components::popover;

using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;
using Probe = std::shared_ptr<std::optional<Bounds>>;

// A 20 × 20 trigger at the origin of an 800 × 600 window opening C, the
// Theme in the given mode; open and at rest after `open()`.
template <class C>
struct ModalWindow {
  // The build callback captures `this`, so the fixture must stay at one address while the window
  // can draw.
  headless::tests::OverlayWindow w;
  // Called by the content builder with the live App. Whatever the callable captures by reference
  // has to outlive the fixture.
  std::function<loom::entity::Entity<C>(App&)> make;
  PopoverAnchorType type;

  // The mode is set before the first redraw, so no frame is painted in the wrong one. The dialog
  // stays closed here, which lets a test finish its own setup before open().
  ModalWindow(PopoverAnchorType t, bool dark, std::function<loom::entity::Entity<C>(App&)> m)
      : make(std::move(m)), type(t) {
    w.with_app([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& th, App&) { th.change_mode(dark); }); });
    *w.build = [this](Window&, App&) {
      PopoverRoot<C> root(ElementId::name("modal"));
      PopoverAnchor a;
      a.popover_anchor_type = type;
      root.anchor = a;
      auto b = hc::button::Button::make(ElementId::name("trigger"));
      b.base->base_style->size.width = loom::geometry::Length(px(20));
      b.base->base_style->size.height = loom::geometry::Length(px(20));
      root.trigger = hp::button_trigger<C>(std::move(b));
      root.content_builder = hp::make_content_builder<C>(
          [this](Window&, App& app) -> std::optional<loom::entity::Entity<C>> { return make(app); });
      return std::move(root).into_element();
    };
    // Lays out the trigger so that the click in open() has something to hit.
    w.redraw();
  }
  // Clicks the middle of the trigger and then runs 20 × 16 ms = 320 ms of frames, so that
  // measurements are taken after the opening has settled.
  void open() {
    w.click(10, 10);
    for (int i = 0; i < 20; ++i) w.advance(16ms);
  }
  const theme::Theme& theme() { return *w.with_app([](App& app) { return &app.global<theme::Theme>(); }); }
  const loom::scene::Scene& scene() { return w.t.platform_window().last_scene(); }
  // The one box painted in the panel background.
  const loom::scene::Quad* panel() {
    // Returns null when nothing matches. The pointer leads into the last scene, so it is good only
    // until the next frame is painted.
    const loom::scene::Quad* found = nullptr;
    int n = 0;
    for (const auto& q : scene().quads()) {
      if (q.fill.color == theme::Theme::panel_background(theme().scales) && q.border_widths.top.value == 0) {
        found = &q;
        ++n;
      }
    }
    // Reports a missing or second match without ending the test, so callers still have to check
    // the pointer before they use it.
    EXPECT_EQ(n, 1);
    return found;
  }
  std::size_t shadows_at(const Bounds& b) {
    std::size_t n = 0;
    // Adds one for each shadow whose element bounds equal `b` exactly, so the caller passes bounds
    // taken from the same scene.
    for (const auto& s : scene().shadows()) n += s.element_bounds == b;
    return n;
  }
};

// The probe is a child laid over the swatch and writes the swatch's bounds into the shared cell.
// The cell is captured by value, so it lives as long as the callback does.
loom::element::AnyElement probed_swatch(float w, float h, Probe probe) {
  return loom::tests::swatch(w, h)
      .child(BoundsProbe::over_parent([probe](const Bounds& b, Window&, App&) { *probe = b; }).into_element())
      .into_element();
}

// Sizes 3 and 9 expect the same numbers: a size past the table takes the largest entry.
TEST(RadiclePanelOverlayTest, DialogPaddingAndCornersFollowItsSizeOnThePanelBackground) {
  const struct {
    std::uint8_t size;
    float pad, radius;
  } cases[] = { { 0, 12, 8 }, { 1, 16, 8 }, { 2, 24, 12 }, { 3, 32, 12 }, { 9, 32, 12 } };
  for (const bool dark : { false, true }) {
    for (const auto& c : cases) {
      const std::string name = "size " + std::to_string(c.size) + (dark ? " dark" : " light");
      // Each case gets an empty cell, so a body that was not laid out shows up as a missing value
      // and not as bounds left from the case before.
      Probe body = std::make_shared<std::optional<Bounds>>();
      // The factory captures the loop's locals by reference. They are declared before the fixture
      // and so outlive it.
      ModalWindow<hc::dialog::DialogContent> m(PopoverAnchorType::Center, dark, [&](App& app) {
        auto state = hc::SharedCell<hc::dialog::DialogState>::make();
        {
          auto d = state->borrow_mut();
          d->width = loom::geometry::DefiniteLength::pixels(300);
          d->body = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
              [body](Window&, App&) { return probed_swatch(200, 100, body); });
          // The kit styles are written into the headless state once, when the content is made. The
          // Theme must already be in its final mode by then.
          dialog::radicle_dialog_content_styles(*d, c.size, app.global<theme::Theme>());
          EXPECT_EQ(d->center_margin, px(16)) << name;
        }
        // The borrow ended with the block above, so the state is free when the entity takes it.
        return hc::dialog::DialogContent::new_entity(state, hp::new_popover_content(app), app);
      });
      m.open();
      const auto* panel = m.panel();
      ASSERT_NE(panel, nullptr) << name;
      // Guards the dereferences below: the cell is filled only if the probe ran.
      ASSERT_TRUE(body->has_value()) << name;
      // Content offset minus panel offset is the padding: 24 px for size 2, on both axes.
      EXPECT_FLOAT_EQ((*body)->origin.x.value - panel->bounds.origin.x.value, c.pad) << name;
      EXPECT_FLOAT_EQ((*body)->origin.y.value - panel->bounds.origin.y.value, c.pad) << name;
      EXPECT_FLOAT_EQ(panel->corner_radii.top_left.value, c.radius) << name;
      EXPECT_EQ(m.shadows_at(panel->bounds), theme::Theme::overlay_shadows(m.theme().scales)[5].size()) << name;
    }
  }
}

// A side drawer fills the window's height and a top or bottom drawer its width, so the size byte
// sets only the other dimension. The limit is 80 % of that dimension: 640 of 800 px across, 480 of
// 600 px down.
TEST(RadiclePanelOverlayTest, ADrawerTakesItsSizeUpToEightyPercentOfTheWindowWithSquareCorners) {
  using hp::DrawerPlacement;
  const struct {
    DrawerPlacement side;
    std::uint8_t size;
    float w, h;
  } cases[] = {
    { DrawerPlacement::Right, 4, 640, 600 },  // 48.75 rem is wider than 80 %
    { DrawerPlacement::Right, 0, 320, 600 },
    { DrawerPlacement::Left, 2, 440, 600 },
    { DrawerPlacement::Bottom, 1, 800, 380 },
    { DrawerPlacement::Top, 4, 800, 480 },
  };
  for (const bool dark : { false, true }) {
    for (const auto& c : cases) {
      const std::string name = "side " + std::to_string(static_cast<int>(c.side)) + " size " +
                               std::to_string(c.size) + (dark ? " dark" : " light");
      ModalWindow<hc::drawer::DrawerContent> m(PopoverAnchorType::Drawer, dark, [&](App& app) {
        auto state = hc::SharedCell<hc::drawer::DrawerState>::make();
        {
          auto d = state->borrow_mut();
          // The side is set before the styles are applied, because the style function receives
          // this same state and the size acts on a different axis for each side.
          d->placement = c.side;
          drawer::radicle_drawer_content_styles(*d, c.size, app.global<theme::Theme>());
        }
        return hc::drawer::DrawerContent::new_entity(state, hp::new_popover_content(app), app);
      });
      m.open();
      const auto* panel = m.panel();
      ASSERT_NE(panel, nullptr) << name;
      EXPECT_FLOAT_EQ(panel->bounds.size.width.value, c.w) << name;
      EXPECT_FLOAT_EQ(panel->bounds.size.height.value, c.h) << name;
      // Zero is expected for each size and side, unlike the dialog, whose corners grow with its
      // size.
      EXPECT_FLOAT_EQ(panel->corner_radii.top_left.value, 0) << name;
      EXPECT_EQ(m.shadows_at(panel->bounds), theme::Theme::overlay_shadows(m.theme().scales)[4].size()) << name;
    }
  }
}

// The section functions take an empty refinement and return it filled, so a value that is still
// unset was left alone by the kit.
TEST(RadiclePanelOverlayTest, SectionsTakeTheTitleAndBodyTypeInGrayStep12) {
  for (const bool dark : { false, true }) {
    theme::Theme t;
    t.change_mode(dark);
    const auto gray12 = theme::gray_scale(t.scales).step(12);
    const auto top = dialog::radicle_dialog_top_section({}, t);
    EXPECT_EQ(top.text.font_size, headless::components::kit_style::px_absolute(20));
    EXPECT_EQ(top.text.color, gray12);
    EXPECT_EQ(top.margin.bottom, loom::geometry::Length(px(12)));
    const auto body = dialog::radicle_dialog_body_section({}, t);
    EXPECT_EQ(body.text.font_size, headless::components::kit_style::px_absolute(14));
    EXPECT_EQ(body.margin.bottom, loom::geometry::Length(px(16)));
    const auto drawer_top = drawer::radicle_drawer_top_section({}, 0, t);
    EXPECT_EQ(drawer_top.text.color, gray12);
    // The dialog's top section sets a bottom margin and the drawer's does not, so the two cannot
    // share one expectation.
    EXPECT_FALSE(drawer_top.margin.bottom.has_value());
    const auto actions = dialog::dialog_actions_section({}, t);
    EXPECT_EQ(actions.justify_content, loom::style::AlignContent::End);
    EXPECT_EQ(actions.gap.width, loom::geometry::DefiniteLength(px(8)));
  }
}

// The Theme is a local value here, and its mode is changed before any style is built from it. No
// app or window is involved.
TEST(RadiclePanelOverlayTest, TooltipAndToastBoxesTakeTheirColoursFromTheTheme) {
  for (const bool dark : { false, true }) {
    theme::Theme t;
    t.change_mode(dark);
    const auto& gray = theme::gray_scale(t.scales);
    auto tip = tooltip::radicle_tooltip_container(loom::components::div(), t);
    // The container styles the div it is given in place of opening a tooltip, so the result is
    // read from the div's base style.
    const auto& s = *tip.interactivity.base_style;
    EXPECT_EQ(s.background, loom::style::Background::solid(gray.step(12)));
    EXPECT_EQ(s.text.color, gray.step(1));
    EXPECT_EQ(s.corner_radii.top_left, loom::geometry::AbsoluteLength(px(t.radius(theme::RadiusKind::ThemeDefault, 0))));

    hc::toaster::ToastState toast;
    toaster::radicle_toast_styles(toast, t);
    // The modifier list is checked before it is folded, since the checks below depend on it.
    ASSERT_TRUE(toast.style_modifiers && toast.style_modifiers->size() == 1u);
    ASSERT_TRUE(toast.close_button);
    // Folding runs the modifiers into one refinement, which shows the values a toast ends up with.
    const auto box = loom::style::fold_style_modifiers(toast.style_modifiers);
    EXPECT_EQ(box.background, loom::style::Background::solid(theme::Theme::panel_background(t.scales)));
    EXPECT_EQ(box.size.width, loom::geometry::Length(loom::geometry::FixedLength::rems(20)));
    EXPECT_EQ(box.border_widths.left, headless::components::kit_style::px_absolute(1));
    // The border has a width but no colour of its own at this stage.
    EXPECT_FALSE(box.border_color.has_value());
    EXPECT_EQ(box.box_shadow->size(), theme::Theme::overlay_shadows(t.scales)[2].size());
  }
}

}  // namespace
}  // namespace radicle::components

/*
 * Opens dialogs and drawers through a popover root in a test window and follows their fade,
 * position, backdrop and focus. ModalWindow holds the parts both kinds share: a trigger to click,
 * an element outside that has the focus first, and the content entity created on opening. Tests
 * move a test clock forward by hand, so progress can be compared with exact points of the 150 ms
 * tween. What is drawn lags the progress by one frame, which is why several tests advance once
 * more before they look at positions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "headless/actions.h"
#include "headless/components/bounds_probe.h"
#include "headless/components/dialog/dialog_content.h"
#include "headless/components/drawer/drawer_content.h"
#include "headless/components/popover/popover_root.h"
#include "overlay_fixture.h"
#include "xlog/xlog.h"

namespace headless::components {
namespace {

using namespace std::chrono_literals;
using dialog::DialogContent;
using drawer::DrawerContent;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::px;
using loom::window::Window;
using popover::PopoverAnchor;
using popover::PopoverAnchorType;
using popover::PopoverRoot;
using tests::OverlayWindow;

using B = Bounds<Pixels>;
using Probe = std::shared_ptr<std::optional<B>>;

// The probe writes the swatch's bounds into the shared cell, so a test can read after a frame
// where the content ended up. The cell is empty until the content is first laid out.
loom::element::AnyElement probed_swatch(float w, float h, Probe probe) {
  return loom::tests::swatch(w, h)
      .child(BoundsProbe::over_parent([probe](const B& b, Window&, App&) { *probe = b; }).into_element())
      .into_element();
}

// A trigger at the origin opening content C; the rest of the window is free.
template <class C>
struct ModalWindow {
  OverlayWindow w;
  // Set by the content builder when the popover opens; progress() reads it, so call open() first.
  std::optional<loom::entity::Entity<C>> content;
  loom::focus::FocusHandle outside;
  std::function<loom::entity::Entity<C>(App&)> make;
  PopoverAnchorType type;

  // The build callback holds this object's address, so it must not be moved.
  ModalWindow(PopoverAnchorType t, std::function<loom::entity::Entity<C>(App&)> m) : make(std::move(m)), type(t) {
    outside = w.with_app([](App& app) { return app.focus_handle(); });
    *w.build = [this](Window&, App&) {
      PopoverRoot<C> root(ElementId::name("modal"));
      PopoverAnchor a;
      a.popover_anchor_type = type;
      root.anchor = a;
      auto b = button::Button::make(ElementId::name("trigger"));
      // A fixed 20 x 20 px, so that the click at (10, 10) in open() lands on the trigger.
      b.base->base_style->size.width = loom::geometry::Length(px(20));
      b.base->base_style->size.height = loom::geometry::Length(px(20));
      root.trigger = popover::button_trigger<C>(std::move(b));
      root.content_builder = popover::make_content_builder<C>([this](Window&, App& app) -> std::optional<loom::entity::Entity<C>> {
        // Keeps a handle to the entity, so the test can ask for its progress from outside.
        content = make(app);
        return content;
      });
      return loom::components::div()
          .child(std::move(root).into_element())
          .child(loom::tests::swatch(5, 5).with_id(ElementId::name("outside")).track_focus(outside).into_element())
          .into_element();
    };
    w.redraw();
    // Gives the focus to the outside element before anything opens, so the closing tests can tell
    // that it came back.
    w.t.update([&](Window& win, App& app) { win.focus(outside, app); });
    w.frame();
  }
  void open() { w.click(10, 10); }
  float progress() {
    return w.with_app([&](App& app) { return content->read(app).progress(app); });
  }
  void dismiss() {
    w.t.update([&](Window& win, App& app) {
      // Each content type answers to a Cancel action of its own, so the type is chosen at compile
      // time.
      if constexpr (std::is_same_v<C, DialogContent>) {
        win.dispatch_action(headless::dialog_content::Cancel {}, app);
      } else {
        win.dispatch_action(headless::drawer_content::Cancel {}, app);
      }
    });
  }
  // The alpha of the window-sized backdrop quad, if painted.
  std::optional<float> backdrop_alpha() {
    for (const auto& q : w.t.platform_window().last_scene().quads()) {
      // The backdrop is recognised by its size alone, that of the whole 800 x 600 window. The
      // first quad that fits is taken.
      if (q.bounds.size.width.value == 800 && q.bounds.size.height.value == 600) return q.fill.color.a;
    }
    return std::nullopt;
  }
};

loom::entity::Entity<DialogContent> make_dialog(App& app, Probe body) {
  auto state = SharedCell<dialog::DialogState>::make();
  {
    // The inner scope ends this borrow before the state is handed on; a second borrow while one is
    // held stops the program.
    auto d = state->borrow_mut();
    d->width = loom::geometry::DefiniteLength::pixels(200);
    d->body = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
        [body](Window&, App&) { return probed_swatch(200, 100, body); });
  }
  return DialogContent::new_entity(state, popover::new_popover_content(app), app);
}

TEST(DialogContentTest, OpeningRunsTheQuadraticTweenForAFifteenthOfASecondWithTheBackdrop) {
  Probe body = std::make_shared<std::optional<B>>();
  // The 200 x 100 px body is a known size, from which the resting position is worked out below.
  ModalWindow<DialogContent> m(PopoverAnchorType::Center, [&](App& app) { return make_dialog(app, body); });
  m.open();
  EXPECT_FLOAT_EQ(m.progress(), 0.0f);
  const struct {
    std::chrono::nanoseconds at;
    float p;
  } steps[] = {{37'500'000ns, 0.125f}, {37'500'000ns, 0.5f}, {37'500'000ns, 0.875f}, {37'500'000ns, 1.0f}};
  float previous = 0;
  for (const auto& s : steps) {
    m.w.advance(s.at);
    EXPECT_NEAR(m.progress(), s.p, 1e-4);
    // The backdrop and the box show the value of the frame before.
    ASSERT_TRUE(m.backdrop_alpha().has_value());
    // Full strength is 0.3 and the frame shows the earlier progress: after the second step the
    // progress is 0.5, but the alpha is 0.3 * 0.125.
    EXPECT_NEAR(*m.backdrop_alpha(), 0.3f * previous, 1e-4);
    previous = m.progress();
  }
  // One more frame, so that the box is drawn at its resting place and not at the last step's.
  m.w.advance(16ms);
  ASSERT_TRUE(body->has_value());
  // Centred: (800 − 200) / 2; at rest the top inset is 0.
  EXPECT_FLOAT_EQ((*body)->origin.x.value, 300);
  // Centred in height as well: (600 - 100) / 2.
  EXPECT_FLOAT_EQ((*body)->origin.y.value, 250);
}

TEST(DialogContentTest, ClosingFadesOutBeforeTheOverlayGoesAndTheFocusReturns) {
  Probe body = std::make_shared<std::optional<B>>();
  ModalWindow<DialogContent> m(PopoverAnchorType::Center, [&](App& app) { return make_dialog(app, body); });
  m.open();
  // 12 steps of 16 ms are 192 ms, past the end of the 150 ms opening.
  for (int i = 0; i < 12; ++i) m.w.advance(16ms);
  ASSERT_FLOAT_EQ(m.progress(), 1.0f);
  // The dialog took the focus on opening; without this the check at the end would prove little.
  EXPECT_NE(m.w.focused(), m.outside.id());
  m.dismiss();
  m.w.frame();  // the close starts here
  m.w.advance(37'500'000ns);
  // Closing runs the same curve backwards: a quarter of the way in, progress has dropped from 1 to
  // 0.875.
  EXPECT_NEAR(m.progress(), 0.875f, 1e-4);
  m.dismiss();  // a second cancel changes nothing
  m.w.advance(37'500'000ns);
  // Half way at 75 ms. Had the second cancel started the fade over, this would still be 0.875.
  EXPECT_NEAR(m.progress(), 0.5f, 1e-4);
  EXPECT_EQ(m.w.overlay_count(), 1u);
  // Sliding down: the top inset grows from 0 to 2 rem as P falls.
  xlog::ScopedCapture capture;
  // 75 ms remain and up to 96 ms are given. The loop stops as soon as the overlay is gone.
  for (int i = 0; i < 6 && m.w.overlay_count() == 1; ++i) m.w.advance(16ms);
  EXPECT_EQ(m.w.overlay_count(), 0u);
  EXPECT_TRUE(capture.contains("headless::components::dialog::dialog_content::dialog_content", "notify completed dismiss"));
  EXPECT_EQ(m.w.focused(), m.outside.id());
}

TEST(DialogContentTest, ABackdropClickClosesTheDialogButAClickInsideDoesNot) {
  Probe body = std::make_shared<std::optional<B>>();
  ModalWindow<DialogContent> m(PopoverAnchorType::Center, [&](App& app) { return make_dialog(app, body); });
  m.open();
  for (int i = 0; i < 12; ++i) m.w.advance(16ms);
  // The box covers x 300..500 and y 250..350, so this point is inside and (700, 50) below is on
  // the backdrop.
  m.w.click(400, 300);  // inside the box
  // Waits longer than a fade takes, so a close started by mistake would show.
  for (int i = 0; i < 12; ++i) m.w.advance(16ms);
  EXPECT_EQ(m.w.overlay_count(), 1u);
  m.w.click(700, 50);
  for (int i = 0; i < 14; ++i) m.w.advance(16ms);
  EXPECT_EQ(m.w.overlay_count(), 0u);
}

loom::entity::Entity<DrawerContent> make_drawer(App& app, popover::DrawerPlacement placement, Probe header) {
  auto state = SharedCell<drawer::DrawerState>::make();
  {
    auto d = state->borrow_mut();
    // The placement decides which edge the drawer sits against and slides in from.
    d->placement = placement;
    d->header = std::make_shared<const std::function<loom::element::AnyElement(const drawer::DrawerStateRc&, Window&, App&)>>(
        [header](const drawer::DrawerStateRc&, Window&, App&) { return probed_swatch(160, 40, header); });
  }
  return DrawerContent::new_entity(state, popover::new_popover_content(app), app);
}

TEST(DrawerContentTest, ALeftDrawerSlidesInFromTheLeftEdgeAsItFadesIn) {
  Probe header = std::make_shared<std::optional<B>>();
  ModalWindow<DrawerContent> m(PopoverAnchorType::Drawer,
                               [&](App& app) { return make_drawer(app, popover::DrawerPlacement::Left, header); });
  m.open();
  // Half of the 150 ms opening, where the curve passes through 0.5.
  m.w.advance(75ms);
  EXPECT_NEAR(m.progress(), 0.5f, 1e-4);
  m.w.advance(1ms);  // the frame that shows P = 0.5: 1 rem beyond the edge
  ASSERT_TRUE(header->has_value());
  // The offset is 2 rem times what is left of the progress: 32 * 0.5 = 16 px to the left.
  EXPECT_NEAR((*header)->origin.x.value, -16, 0.5);
  for (int i = 0; i < 10; ++i) m.w.advance(16ms);
  EXPECT_FLOAT_EQ((*header)->origin.x.value, 0);
  EXPECT_FLOAT_EQ((*header)->origin.y.value, 0);
}

TEST(DrawerContentTest, ARightDrawerSitsAgainstTheRightEdgeAndClosesAfterItsFade) {
  Probe header = std::make_shared<std::optional<B>>();
  ModalWindow<DrawerContent> m(PopoverAnchorType::Drawer,
                               [&](App& app) { return make_drawer(app, popover::DrawerPlacement::Right, header); });
  m.open();
  for (int i = 0; i < 12; ++i) m.w.advance(16ms);
  ASSERT_TRUE(header->has_value());
  // The window is 800 px wide and the header 160, so a drawer as wide as its header starts at 640.
  EXPECT_FLOAT_EQ((*header)->origin.x.value, 640);
  m.w.t.update([&](Window& win, App&) {
    // Bounds recorded by element name in the last drawn frame. The names are lookup keys and must
    // match letter for letter.
    const auto& named = win.rendered_frame().named_bounds;
    ASSERT_TRUE(named.count("drawer_content_test_id"));
    EXPECT_FLOAT_EQ(named.at("drawer_content_test_id").origin.x.value, 640);
    EXPECT_FLOAT_EQ(named.at("drawer_content_test_id").size.height.value, 600);
    ASSERT_TRUE(named.count("popoever_backdrop_test_id"));
    EXPECT_FLOAT_EQ(named.at("popoever_backdrop_test_id").size.width.value, 800);
  });
  m.dismiss();
  m.w.frame();
  // Half way through the fade the overlay must still be there; it goes only when the fade is done.
  m.w.advance(75ms);
  EXPECT_EQ(m.w.overlay_count(), 1u);
  for (int i = 0; i < 8 && m.w.overlay_count() == 1; ++i) m.w.advance(16ms);
  EXPECT_EQ(m.w.overlay_count(), 0u);
  EXPECT_EQ(m.w.focused(), m.outside.id());
}

TEST(FormEntryStyleTest, GapAndPaddingFollowTheSizeOnTheSpacingScale) {
  const std::array<float, 9> space = theme::theme_spacing_scale(1);  // 4, 8, 12, 16, 24, 32, ...
  struct Case {
    bool gap;
    std::uint8_t size;
    float side, bottom;
  };
  // Sizes 0 and 1 pad the sides with 16 and size 2 with 24; from 3 on it is 32, as size 9 shows.
  // The bottom stops at 24.
  const Case cases[] = {{true, 0, 16, 16}, {false, 1, 16, 16}, {true, 2, 24, 24}, {false, 3, 32, 24}, {true, 9, 32, 24}};
  for (const auto& c : cases) {
    auto s = drawer::form_entry_style({}, c.gap, c.size, space);
    EXPECT_EQ(s.display, loom::style::Display::Flex);
    EXPECT_FLOAT_EQ(s.padding.left->value, c.side) << int(c.size);
    EXPECT_FLOAT_EQ(s.padding.right->value, c.side);
    EXPECT_FLOAT_EQ(s.padding.bottom->value, c.bottom);
    // The top padding stays unset, which is not the same as zero: a value from elsewhere can still
    // apply.
    EXPECT_FALSE(s.padding.top.has_value());
    if (c.gap) {
      // The gap is 8 at each size tested; only the padding grows.
      EXPECT_FLOAT_EQ(s.gap.width->value, 8);
      EXPECT_EQ(s.align_items, loom::style::AlignItems::FlexStart);
    } else {
      EXPECT_EQ(s.flex_direction, loom::style::FlexDirection::Column);
    }
  }
}

TEST(ContentStateBorrowDeathTest, BorrowingADialogStateTwiceStops) {
  DialogContent content {SharedCell<dialog::DialogState>::make(), nullptr, {}, {}, std::nullopt};
  // Has to stay in a named variable: the borrow lasts as long as this object, and the second call
  // must meet it.
  auto first = dialog::dialog_content_state_mut(content);
  EXPECT_DEATH((void)dialog::dialog_content_state_mut(content), "already borrowed");
}

TEST(FormEntryStyleDeathTest, AScaleWithoutTheStepStops) {
  const std::array<float, 3> space {4, 8, 12};
  // Size 0 pads with the scale's fourth value, 16 in the full scale, and this one ends after
  // three.
  EXPECT_DEATH(drawer::form_entry_style({}, false, 0, space), "space scale has no step 4");
}

}  // namespace
}  // namespace headless::components

/*
 * Drives a real button in a test window with pointer events and a clock that moves only when told
 * to. The fixture rebuilds the button from shared options on each draw; its callbacks append to a
 * shared log, and its state styles differ only in the grey of the background. A test therefore
 * reads behaviour from the log's order and times, and the style in force from the lightness of the
 * painted quad.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "headless/components/button/button.h"
#include "loom/components/div.h"
#include "loom/components/svg.h"
#include "loom/tests/view_fixture.h"

namespace headless::components::button {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::element::ElementId;
using loom::style::StyleRefinement;
using loom::window::Window;

loom::style::StyleModifier background(float l) {
  return loom::style::modifier([l](StyleRefinement r) {
    r.background = loom::style::Background::solid(loom::tests::gray(l));
    return r;
  });
}

// Tests fill this by position, as in {300ms, 100ms, false, true} for a selected button, so the
// order of the fields matters.
struct Options {
  std::optional<std::chrono::nanoseconds> delay = 300ms;
  std::optional<std::chrono::nanoseconds> interval = 100ms;
  bool disabled = false;
  bool selected = false;
};

// A 100 × 40 button at the window's origin counting its holds and clicks.
struct ButtonWindow {
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<Options> options;
  loom::tests::ViewWindow t;

  explicit ButtonWindow(Options o = {}) : options(std::make_shared<Options>(o)) {
    *t.root = [log = log, options = options](Window&, App& app) {
      auto b = Button::make(ElementId::name("hold"));
      b.base->base_style->size.width = loom::geometry::Length(loom::geometry::px(100));
      b.base->base_style->size.height = loom::geometry::Length(loom::geometry::px(40));
      b.base->click_listeners.push_back(
          [log](const loom::components::ClickEvent&, Window&, App&) { log->push_back("click"); });
      b.hold_delay = options->delay;
      b.repeat_interval = options->interval;
      b.disabled = options->disabled;
      b.selected = options->selected;
      b.on_hold = std::make_shared<Button::HoldCallback>([log](Window&, App& a) {
        // Subtracting the hour leaves the milliseconds the test has waited since the window was
        // made: after waits of 500, 200, 299 and 1 ms the entry reads "hold 1000".
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            a.background_executor().now().time_since_epoch() - std::chrono::hours(1));
        log->push_back("hold " + std::to_string(ms.count()));
      });
      loom::style::push_modifier(b.base_modifiers, background(0.1f));
      loom::style::push_modifier(b.hover_modifiers, background(0.3f));
      loom::style::push_modifier(b.active_modifiers, background(0.5f));
      loom::style::push_modifier(b.selected_modifiers, background(0.9f));
      (void)app;
      return std::move(b).into_element();
    };
    // The button must have been drawn once before pointer events can find it.
    t.update([](Window& w, App&) { w.request_redraw(); });
    t.frame();
  }
  void wait(std::chrono::milliseconds ms) { t.cx.advance_clock(ms); }
  // Draws first, since the last scene would otherwise still show the state before the latest
  // event. The button's background is the first quad; at() throws if nothing was painted.
  float painted_lightness() {
    t.update([](Window& w, App&) { w.request_redraw(); });
    t.frame();
    return t.platform_window().last_scene().quads().at(0).fill.color.l;
  }
};

TEST(HoldableButton, AHeldPressRepeatsAtTheDelayThenEveryIntervalUntilRelease) {
  ButtonWindow w;
  w.t.move_to(10, 10);
  w.t.press(10, 10);
  // One millisecond short of the delay nothing may have run. The release at 500 ms ends the
  // repeats, so the 500 ms after it add nothing, and it still counts as a click.
  w.wait(299ms);
  EXPECT_TRUE(w.log->empty());
  w.wait(1ms);
  w.wait(100ms);
  w.wait(100ms);
  w.t.release(10, 10);
  w.wait(500ms);
  EXPECT_EQ(*w.log, (std::vector<std::string> {"hold 300", "hold 400", "hold 500", "click"}));
}

TEST(HoldableButton, WithoutAnIntervalTheCallbackRunsOnce) {
  ButtonWindow w({300ms, std::nullopt});
  w.t.move_to(10, 10);
  w.t.press(10, 10);
  w.wait(300ms);
  w.wait(700ms);
  EXPECT_EQ(*w.log, (std::vector<std::string> {"hold 300"}));
}

TEST(HoldableButton, LeavingTheButtonStopsTheRepeatsForGood) {
  ButtonWindow w;
  w.t.move_to(10, 10);
  w.t.press(10, 10);
  w.wait(300ms);
  w.wait(50ms);
  // The pointer leaves at 350 ms, before the repeat due at 400 ms, and comes back with the button
  // still down. Returning must not resume the hold; only a new press could start one.
  w.t.move_to(300, 300);
  w.wait(300ms);
  w.t.move_to(10, 10);
  w.wait(300ms);
  EXPECT_EQ(*w.log, (std::vector<std::string> {"hold 300"}));
}

TEST(HoldableButton, ASecondPressRestartsTheDelayAndARightPressStartsNothing) {
  ButtonWindow w;
  w.t.move_to(10, 10);
  w.t.press(10, 10, loom::window::MouseButton::Right);
  w.wait(500ms);
  EXPECT_TRUE(w.log->empty());
  w.t.press(10, 10);
  w.wait(200ms);
  // The first left press comes at 500 ms and would fire at 800; the second, at 700 with no release
  // between, moves that to 1000. The log being empty at 999 ms shows that the first timer was
  // dropped.
  w.t.press(10, 10);
  w.wait(299ms);
  EXPECT_TRUE(w.log->empty());
  w.wait(1ms);
  EXPECT_EQ(*w.log, (std::vector<std::string> {"hold 1000"}));
}

// The hold would fall due at 300 ms; letting go at 100 ms must cancel it, and the long wait
// afterwards gives a leftover timer time to show itself.
TEST(HoldableButton, AReleaseBeforeTheDelayOnlyClicks) {
  ButtonWindow w;
  w.t.move_to(10, 10);
  w.t.press(10, 10);
  w.wait(100ms);
  w.t.release(10, 10);
  w.wait(1000ms);
  EXPECT_EQ(*w.log, (std::vector<std::string> {"click"}));
}

// The lightness stays at the base 0.1 both under the pointer and while pressed, and the full press
// and release log neither a hold nor a click.
TEST(Button, ADisabledButtonRunsNoHandlerAndShowsNoStateStyle) {
  ButtonWindow w({300ms, 100ms, true});
  w.t.move_to(10, 10);
  EXPECT_FLOAT_EQ(w.painted_lightness(), 0.1f);
  w.t.press(10, 10);
  EXPECT_FLOAT_EQ(w.painted_lightness(), 0.1f);
  w.wait(1000ms);
  w.t.release(10, 10);
  EXPECT_TRUE(w.log->empty());
}

TEST(Button, StateStylesFoldFirstEntryWinsAndSelectedShowsNoPressedStyle) {
  ButtonWindow plain;
  plain.t.move_to(300, 300);
  EXPECT_FLOAT_EQ(plain.painted_lightness(), 0.1f);
  plain.t.move_to(10, 10);
  EXPECT_FLOAT_EQ(plain.painted_lightness(), 0.3f);
  // The pointer is still over the button here, so 0.5 also shows that the pressed style beats the
  // hover style's 0.3.
  plain.t.press(10, 10);
  EXPECT_FLOAT_EQ(plain.painted_lightness(), 0.5f);

  ButtonWindow selected({300ms, 100ms, false, true});
  selected.t.move_to(300, 300);
  EXPECT_FLOAT_EQ(selected.painted_lightness(), 0.9f);
  selected.t.move_to(10, 10);
  EXPECT_FLOAT_EQ(selected.painted_lightness(), 0.9f);
  selected.t.press(10, 10);
  EXPECT_FLOAT_EQ(selected.painted_lightness(), 0.9f);

  // Both entries set the background; the one pushed first, 0.2, wins, so a later push can only
  // fill in what earlier ones left unset.
  loom::style::StyleModifiers list;
  loom::style::push_modifier(list, background(0.2f));
  loom::style::push_modifier(list, background(0.7f));
  EXPECT_FLOAT_EQ(loom::style::fold_style_modifiers(list).background->color.l, 0.2f);
}

TEST(HoldableButton, AHoldWhoseWindowIsGoneEndsQuietly) {
  ButtonWindow w;
  w.t.move_to(10, 10);
  w.t.press(10, 10);
  // The window goes away while the hold is pending. The clock then passes the 300 ms mark, and the
  // callback must neither run nor fail for want of its window.
  w.t.cx.update([&](App& app) {
    (void)app.update_window(w.t.handle, [](Window& win, App&) { win.remove_window(); });
  });
  w.wait(1000ms);
  EXPECT_TRUE(w.log->empty());
}

}  // namespace
}  // namespace headless::components::button

namespace headless::components::button {
namespace {

// Both the number and the kind of children count: one svg qualifies, while an svg with a div, a
// lone div and no child at all do not. Setting icon_only gives true even without children.
TEST(Button, ALoneSvgChildMakesTheButtonIconOnlyAndALabelBesideItDoesNot) {
  auto lone = Button::make(loom::element::ElementId::name("a")).child(loom::components::svg().into_element());
  EXPECT_TRUE(button_is_icon_only(lone));
  auto labelled = Button::make(loom::element::ElementId::name("b"))
                      .child(loom::components::svg().into_element())
                      .child(loom::components::div().into_element());
  EXPECT_FALSE(button_is_icon_only(labelled));
  auto boxed = Button::make(loom::element::ElementId::name("c")).child(loom::components::div().into_element());
  EXPECT_FALSE(button_is_icon_only(boxed));
  auto empty = Button::make(loom::element::ElementId::name("d"));
  EXPECT_FALSE(button_is_icon_only(empty));
  empty.icon_only = true;
  EXPECT_TRUE(button_is_icon_only(empty));
}

}  // namespace
}  // namespace headless::components::button

/*
 * Clicks a checkbox in a test window and reads its state from the grey of the mark it paints. The
 * fixture makes the renderer once and hands it to the Checkbox built anew on each draw, so a state
 * that survives a redraw is not held by the element itself. Tests change the shared options
 * between draws, capture the log, or move the clock by hand to follow the fade of the checked
 * mark.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "headless/components/checkbox/checkbox.h"
#include "loom/tests/view_fixture.h"
#include "xlog/xlog.h"

namespace headless::components::checkbox {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::element::ElementId;
using loom::style::StyleRefinement;
using loom::window::Window;

// Filled by position in the tests; a null next_state leaves the built-in cycle in charge.
struct Options {
  std::optional<CheckedState> default_state;
  bool disabled = false;
  NextState next_state;
};

// A 20 × 20 checkbox whose marks are 10 × 10 squares of three greys:
// unchecked 0.1, intermediate 0.5, checked 0.9.
struct CheckboxWindow {
  loom::tests::ViewWindow t;
  loom::entity::Entity<CheckboxRenderer> renderer;
  std::shared_ptr<Options> options;

  explicit CheckboxWindow(Options o = {}) : options(std::make_shared<Options>(std::move(o))) {
    // The renderer has to exist before the first draw, which happens at the end of this
    // constructor. The view captures this, so the fixture must stay where it was built.
    renderer = t.cx.update([](App& app) { return new_checkbox_renderer(app); });
    *t.root = [this](Window&, App&) {
      auto c = Checkbox::make(ElementId::name("check"));
      c.renderer = renderer;
      c.props.base->base_style->size.width = loom::geometry::Length(loom::geometry::px(20));
      c.props.base->base_style->size.height = loom::geometry::Length(loom::geometry::px(20));
      c.props.unchecked_mark = loom::tests::swatch(10, 10, loom::tests::gray(0.1f)).into_element();
      c.props.intermediate_mark = loom::tests::swatch(10, 10, loom::tests::gray(0.5f)).into_element();
      c.props.checked_mark = loom::tests::swatch(10, 10, loom::tests::gray(0.9f)).into_element();
      c.props.default_state = options->default_state;
      c.props.disabled = options->disabled;
      c.props.next_state = options->next_state;
      return std::move(c).into_element();
    };
    redraw();
  }
  void redraw() {
    t.update([](Window& w, App&) { w.request_redraw(); });
    t.frame();
  }
  // The pointer is moved first so that the press lands on a hovered checkbox, and the redraw at
  // the end lets mark() see the new state.
  void click() {
    t.move_to(5, 5);
    t.press(5, 5);
    t.release(5, 5);
    redraw();
  }
  // The mark's grey and alpha as painted.
  std::pair<float, float> mark() {
    // The checkbox gets no background of its own here, so the first quad is the mark; at() throws
    // if none was painted.
    const auto& q = t.platform_window().last_scene().quads().at(0);
    return {q.fill.color.l, q.fill.color.a};
  }
};

TEST(Checkbox, ANewCheckboxCyclesUncheckedCheckedUnchecked) {
  CheckboxWindow w;
  EXPECT_FLOAT_EQ(w.mark().first, 0.1f);
  w.click();
  EXPECT_FLOAT_EQ(w.mark().first, 0.9f);
  w.click();
  EXPECT_FLOAT_EQ(w.mark().first, 0.1f);
}

TEST(Checkbox, FromIntermediateAClickChecksAndTheStoredStateOutlivesTheDefault) {
  CheckboxWindow w({CheckedState::Intermediate, false, nullptr});
  EXPECT_FLOAT_EQ(w.mark().first, 0.5f);
  w.click();
  EXPECT_FLOAT_EQ(w.mark().first, 0.9f);
  // The default changes after a click has stored Checked. The redraw must still show 0.9, and the
  // next click must go on from Checked to Unchecked.
  w.options->default_state = CheckedState::Unchecked;
  w.redraw();
  EXPECT_FLOAT_EQ(w.mark().first, 0.9f);
  w.click();
  EXPECT_FLOAT_EQ(w.mark().first, 0.1f);
}

TEST(Checkbox, ACallbackDecidesTheNextStateAndTheLogNamesTheStateShown) {
  xlog::ScopedCapture capture;
  CheckboxWindow w({std::nullopt, false,
                    std::make_shared<const std::function<CheckedState(CheckedState, const loom::components::ClickEvent&,
                                                                      Window&, App&)>>(
                        [](CheckedState, const loom::components::ClickEvent&, Window&, App&) {
                          return CheckedState::Intermediate;
                        })});
  // Two clicks are needed: the log names the state before the callback's answer, so the first
  // click writes Unchecked and only the second writes Intermediate.
  w.click();
  w.click();
  EXPECT_FLOAT_EQ(w.mark().first, 0.5f);
  EXPECT_TRUE(capture.contains("headless::components::checkbox::xrenderer", "checkbox_check=Unchecked"));
  EXPECT_TRUE(capture.contains("headless::components::checkbox::xrenderer", "checkbox_check=Intermediate"));
}

TEST(Checkbox, ADisabledCheckboxKeepsItsStateAndLogsNothing) {
  xlog::ScopedCapture capture;
  CheckboxWindow w({std::nullopt, true, nullptr});
  w.click();
  EXPECT_FLOAT_EQ(w.mark().first, 0.1f);
  // Searching for the bare key catches an entry for any state, not just Unchecked.
  EXPECT_FALSE(capture.contains("headless::components::checkbox::xrenderer", "checkbox_check"));
}

TEST(Checkbox, TheCheckedMarkFadesInOverAFifteenthOfASecondAndTheOthersAppearAtOnce) {
  CheckboxWindow w;
  EXPECT_FLOAT_EQ(w.mark().second, 1.0f);  // unchecked: at once
  w.click();
  EXPECT_FLOAT_EQ(w.mark().second, 0.0f);  // the fade starts
  // Moves the clock without a redraw request, so the next frame is painted only if the fade asked
  // for it. An alpha of 0.5 after 75 ms means the whole fade takes 150 ms, and the next step, at
  // 175 ms, is past its end.
  w.t.cx.platform().advance_clock_without_running(75ms);
  w.t.frame();  // the fade asked for this frame
  EXPECT_NEAR(w.mark().second, 0.5f, 1e-4);
  w.t.cx.platform().advance_clock_without_running(100ms);
  w.t.frame();
  EXPECT_FLOAT_EQ(w.mark().second, 1.0f);
  // Once the fade is over it must stop asking for frames: another 16 ms and a frame leave the draw
  // count as it was.
  const auto drawn = w.t.draw_count();
  w.t.cx.platform().advance_clock_without_running(16ms);
  w.t.frame();
  EXPECT_EQ(w.t.draw_count(), drawn);
}

}  // namespace
}  // namespace headless::components::checkbox

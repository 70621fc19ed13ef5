/*
 * Paints the kit's select trigger at rest, hovered, pressed and focused in both modes and compares
 * the box with exact expected values. show_trigger sets the select's element globals and the build
 * closure and draws a frame; the test then moves the window into the wanted state and reads the
 * scene. Two further tests check where the global icon is placed and that styling a button without
 * its element stops the program.
 */
#include "shadow-ui/components/select/select_trigger.h"

#include <gtest/gtest.h>

#include <string>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace shadow_ui::components::select {
namespace {

using color::Hsla;
using headless::components::select::SelectElements;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::OutlineSpec;
using kit_scene::State;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using theme::Theme;

constexpr float kSE = 0.5f;

Theme shadow_theme(bool dark) {
  Theme t = Theme::create(1, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

// A default (Solid, Muted, size 2) trigger round a 40 × 10 label; focusable
// only in the focus case.
void show_trigger(KitWindow& w, State state, SelectElements elements) {
  // Set before the frame is drawn, as the trigger takes its icon from this global. An empty
  // SelectElements is set too, for the cases that want no icon.
  w.t.cx.update([&](App& app) { app.set_global(std::move(elements)); });
  *w.build = [state](const loom::focus::FocusHandle& focus, Window&, App&) {
    auto t = SelectTrigger::make(ElementId::name("trigger"));
    if (state == State::Focus) t.button.base->tracked_focus_handle = focus;
    return std::move(t).child(loom::tests::swatch(40, 10).into_element()).into_element();
  };
  w.frame();
}

TEST(ShadowUISelectTrigger, HoverAndPressChangeNothingAndFocusAddsTheRing) {
  for (const bool dark : { false, true }) {
    for (const State s : { State::Rest, State::Hover, State::Pressed, State::Focus }) {
      Theme theme = shadow_theme(dark);
      const auto& scheme = theme.polychromy();
      // The fill and ring colours are taken out as values here, because scheme refers into the
      // theme that is moved into the window below.
      const Hsla bg = Theme::role_color(scheme, theme::ColorRole::Muted);
      const Hsla ring = Theme::scheme_role_colors(scheme, theme::ColorRole::Muted).alpha_step(8);
      // Medium corners on a size-2 button.
      const float radius = 8;
      KitWindow w(std::move(theme));
      show_trigger(w, s, {});
      // The point lies inside the trigger, which covers x from 10 to 82 and y from 10 to 42.
      w.enter(s, 40, 26);
      const std::string name = std::string(dark ? "dark " : "light ") + kit_scene::state_name(s);
      std::optional<OutlineSpec> outline;
      // Only the outline depends on the state. The same fill, radius and bounds are expected in
      // all four, which is how the test shows that hovering and pressing change nothing.
      if (s == State::Focus) outline = OutlineSpec { ring, 2, 2 };
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 72, 32), Expected { bg, radius, kSE, {}, outline }, name);
    }
  }
}

TEST(ShadowUISelectTrigger, TheGlobalsIconFollowsTheLabel) {
  KitWindow w(shadow_theme(false));
  SelectElements elements;
  elements.trigger_icon = [] { return loom::tests::swatch(16, 16).into_element(); };
  show_trigger(w, State::Rest, std::move(elements));
  const auto icon = kit_scene::quad_of_size(w.scene(), 16, 16);
  const auto label = kit_scene::quad_of_size(w.scene(), 40, 10);
  ASSERT_TRUE(icon && label);
  // The label's right edge is its x plus 40. The 0.01 allows for rounding if the icon starts
  // exactly there.
  EXPECT_GT(icon->origin.x.value, label->origin.x.value + 40 - 0.01f);
}

TEST(ShadowUISelectTriggerDeathTest, ATriggerWithoutItsElementStops) {
  // A default button that was never given its element; the function is called directly, so no
  // window is needed.
  headless::components::button::Button taken;
  EXPECT_DEATH(shadow_ui_select_trigger(taken, shadow_theme(false), {}),
               "default option value must be present");
}

}  // namespace
}  // namespace shadow_ui::components::select

/*
 * Draws a select trigger in a test window once per theme mode and state, and compares the painted
 * box with colours worked out from the same theme. One builder makes the element, and the window
 * is put into the state before its scene is read. The fill and radius expected are the same in all
 * four states; the focus state alone adds an outline.
 */
#include "radicle/components/select/select_trigger.h"

#include <gtest/gtest.h>

#include <string>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace radicle::components::select {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::OutlineSpec;
using kit_scene::State;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;

// A default (Solid, Muted, size 2) trigger round a 40 × 10 label, focusable
// only in the focus case.
KitWindow::Build trigger_of(State state) {
  return [state](const loom::focus::FocusHandle& focus, Window&, App& app) {
    auto b = headless::components::button::Button::make(ElementId::name("trigger"));
    if (state == State::Focus) b.base->tracked_focus_handle = focus;
    b.children.push_back(loom::tests::swatch(40, 10).into_element());
    static const headless::components::select::SelectElements kNoIcons {};
    radicle_select_trigger(b, app.global<theme::Theme>(), kNoIcons);
    return std::move(b).into_element();
  };
}

TEST(RadicleSelectTrigger, HoverAndPressChangeNothingAndFocusAddsTheOutline) {
  for (const bool dark : { false, true }) {
    for (const State s : { State::Rest, State::Hover, State::Pressed, State::Focus }) {
      theme::Theme theme;
      theme.change_mode(dark);
      // Take every colour and the radius from theme before it is moved into the window below;
      // after that it must not be read.
      const auto& accent = theme::scale_for_color(theme.scales, theme::ScaleColor::ByRole, theme::ColorRole::Muted);
      const Hsla bg = accent.step(9);
      const float radius = theme.radius(theme::RadiusKind::Medium, 0);
      std::optional<OutlineSpec> outline;
      if (s == State::Focus) outline = OutlineSpec { accent.alpha_step(8), 2, 2 };
      KitWindow w(std::move(theme), trigger_of(s));
      // The point (40, 26) lies inside the box checked below, which spans x 10 to 74 and y 10 to
      // 42.
      w.enter(s, 40, 26);
      const std::string name = std::string(dark ? "dark " : "light ") + kit_scene::state_name(s);
      // Size 2: 32 px high, 12 px side padding round the 40 px label.
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 64, 32), Expected { bg, radius, 0, {}, outline }, name);
    }
  }
}

}  // namespace
}  // namespace radicle::components::select

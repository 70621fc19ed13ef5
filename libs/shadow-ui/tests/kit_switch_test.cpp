// The application's wrappers choose the kit by the Theme's variant byte at
// every render; a switch of kit or mode between two frames restyles the
// window, and what the components keep lives on in the same entities.

#include <gtest/gtest.h>

#include "headless/components/checkbox/checkbox.h"
#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"
#include "loom/tests/view_fixture.h"
#include "radicle/components/button/button.h"
#include "radicle/components/checkbox/checkbox.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/checkbox/checkbox.h"

namespace {

using kit_scene::Expected;
using loom::app::App;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::window::Window;
using theme::Theme;
using headless::components::checkbox::CheckboxRenderer;

// Reads the global Theme on each call, so a rebuilt frame picks up a changed kit. The two Button
// types are unrelated, hence the common AnyElement; both use the id "send" and the same 40 × 10
// child.
AnyElement kit_button(App& app) {
  if (app.global<Theme>().is_shadow_ui()) {
    return shadow_ui::components::button::Button::make(ElementId::name("send"))
        .child(loom::tests::swatch(40, 10).into_element())
        .into_element();
  }
  return radicle::components::button::Button::make(ElementId::name("send"))
      .child(loom::tests::swatch(40, 10).into_element())
      .into_element();
}

// Both kits' checkboxes accept the same CheckboxRenderer entity. Handing it in keeps the checked
// state outside the element, which is made anew on each call and may change its type between
// frames.
AnyElement kit_checkbox(const loom::entity::Entity<CheckboxRenderer>& renderer, App& app) {
  if (app.global<Theme>().is_shadow_ui()) {
    auto c = shadow_ui::components::checkbox::Checkbox::make(ElementId::name("check"));
    c.variant = shadow_ui::components::checkbox::CheckboxVariant::Soft;
    c.checkbox.renderer = renderer;
    return std::move(c).into_element();
  }
  auto c = radicle::components::checkbox::Checkbox::make(ElementId::name("check"));
  c.variant = radicle::components::checkbox::CheckboxVariant::Soft;
  c.checkbox.renderer = renderer;
  return std::move(c).into_element();
}

TEST(KitSwitch, KitAndModeChangesRestyleTheNextFrameAndTheCheckedStateStays) {
  // Optional because the entity can only be made once the window's App exists. Being declared
  // before w, it would be destroyed after w, which is why it is reset explicitly at the end.
  std::optional<loom::entity::Entity<CheckboxRenderer>> renderer;
  kit_scene::KitWindow w(Theme::create(0, std::nullopt, std::nullopt));
  w.t.cx.update([&](App& app) { renderer = headless::components::checkbox::new_checkbox_renderer(app); });
  *w.build = [&](const loom::focus::FocusHandle&, Window&, App& app) {
    // Start alignment keeps the children at their own widths instead of stretching them across the
    // column. The 16 px checkbox at y = 10 puts the button at y = 26.
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.flex_direction = loom::style::FlexDirection::Column;
          s.align_items = loom::style::AlignItems::Start;
        })
        .child(kit_checkbox(*renderer, app))
        .child(kit_button(app))
        .into_element();
  };
  // The window was made without a builder, so this frame is needed to lay out the checkbox before
  // it can be clicked.
  w.frame();
  // The checkbox at (10, 10), 16 px in both kits; the button under it.
  w.t.move_to(18, 18);
  w.t.press(18, 18);
  w.t.release(18, 18);
  w.frame();

  // A second theme for the expected colours; it stays as it is while the window's own theme
  // changes. The references below point into it.
  Theme light_radicle = Theme::create(0, std::nullopt, std::nullopt);
  const auto& gray = theme::gray_scale(light_radicle.scales);
  const auto& indigo = theme::scale_for_color(light_radicle.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary);
  // The 40 px swatch gets 24 px more width in radicle, 64 in all, and 32 px more in shadow-ui, 72
  // in all. The width therefore shows which kit drew the button.
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 26, 64, 32), Expected { gray.step(9), 4 }, "radicle button");
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 16, 16), Expected { indigo.alpha_step(5), 3 }, "radicle checkbox");

  // Only the variant byte changes. There is no second click, so a checkbox painted as checked
  // after this must have taken its state from the entity.
  w.change_theme([](Theme& t) { t.variant = 1; });
  w.frame();
  Theme shadow = Theme::create(1, std::nullopt, std::nullopt);
  const auto& light = shadow.polychromy();
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 26, 72, 32), Expected { light.secondary, 8, 0.5f }, "shadow ui button");
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 16, 16),
                            Expected { light.primary_scale.alpha_step(5), 8, 0.5f }, "shadow ui checkbox, still checked");

  w.change_theme([](Theme& t) { t.change_mode(true); });
  w.frame();
  // The expectation theme follows the window into dark mode, and its polychromy is asked for again
  // because the answer depends on the mode.
  shadow.change_mode(true);
  const auto& dark = shadow.polychromy();
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 26, 72, 32), Expected { dark.secondary, 8, 0.5f }, "dark button");
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 16, 16),
                            Expected { dark.primary_scale.alpha_step(5), 8, 0.5f }, "dark checkbox");
  // Reads the state from the entity itself, after one kit change and one mode change, in addition
  // to the painted evidence.
  w.t.cx.update([&](App& app) {
    EXPECT_EQ(renderer->read(app).state, headless::components::checkbox::CheckedState::Checked);
  });
  renderer.reset();  // before the application goes
}

// Here the kit and mode stay fixed and just the colour scheme changes. The button is the window's
// only element, so it sits at (10, 10) and not under a checkbox.
TEST(KitSwitch, ASchemeChosenBetweenFramesRestylesTheNextFrame) {
  kit_scene::KitWindow w(Theme::create(1, std::nullopt, std::nullopt),
                         [](const loom::focus::FocusHandle&, Window&, App& app) { return kit_button(app); });
  // Kept for the whole test: the scheme picked below is a pointer into its list.
  const Theme before = Theme::create(1, std::nullopt, std::nullopt);
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 72, 32),
                            Expected { before.polychromy().secondary, 8, 0.5f }, "first scheme");
  // Another light scheme of another secondary colour.
  const theme::ShadowUIPolychromy* other = nullptr;
  for (const auto& p : before.polychromies) {
    // The secondary colour must differ, since it is the button's fill; with an equal one the last
    // check would pass even if nothing had been restyled. The mode must be Light because the
    // window is in light mode.
    if (p.theme_mode == theme::shadow_ui::ThemeMode::Light && p.secondary != before.polychromy().secondary) {
      other = &p;
      break;
    }
  }
  // Stops the test if no such scheme exists, before the pointer is dereferenced.
  ASSERT_NE(other, nullptr);
  // Replaces the scheme of the light mode, the mode in use, so the next frame has to show it.
  w.change_theme([&](Theme& t) { t.set_polychromy(theme::shadow_ui::ThemeMode::Light, *other); });
  w.frame();
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 72, 32), Expected { other->secondary, 8, 0.5f },
                            std::string("second scheme ") + std::string(other->name.view()));
}

}  // namespace

/*
 * Checks the kit's toast in a real toaster window and the guard against reading an entity during
 * its own update. The shared helper `expect_toast_through_a_mode_switch` drives the window and
 * takes `expect_shadow_ui_box` as its callback, which compares the painted box with the Theme.
 */
#include <gtest/gtest.h>

#include "headless/tests/kit_scene.h"
#include "headless/tests/kit_toaster.h"
#include "shadow-ui/components/toaster/toast.h"

namespace shadow_ui::components {
namespace {

using theme::Theme;

void expect_shadow_ui_box(kit_toaster::ToasterWindow& t, const std::string& name) {
  // Fetched anew on each call, so the expected colours are those of the mode now in force.
  const Theme& theme = *t.w.with_app([](loom::app::App& app) { return &app.global<Theme>(); });
  const auto* box = t.box();
  ASSERT_NE(box, nullptr) << name;
  EXPECT_EQ(box->fill.color, theme.polychromy().muted_scale.step(2)) << name;
  // The border is a separate quad from the fill, so its bounds have to match the box exactly.
  const auto* border = t.box(true);
  ASSERT_NE(border, nullptr) << name;
  EXPECT_EQ(border->bounds, box->bounds) << name;
  EXPECT_FLOAT_EQ(border->border_widths.left.value, 1) << name;
  EXPECT_EQ(border->border_color, theme.polychromy().gray_scale.step(6)) << name;
  EXPECT_FLOAT_EQ(box->corner_radii.top_left.value, 8) << name;
  EXPECT_FLOAT_EQ(box->corner_superellipse, 0.5f) << name;
  // Two shadow layers are expected, both black at 10% opacity, in either mode.
  const color::Hsla shade = { 0, 0, 0, 0.1f };
  EXPECT_EQ(t.shadow_colors(*box), (std::vector<color::Hsla> { shade, shade })) << name;
}

TEST(ShadowUIToastTest, AKitToastShowsInTheToasterRestylesWithTheModeAndCloses) {
  for (const bool dark : { false, true }) {
    Theme theme = Theme::create(1, std::nullopt, std::nullopt);
    theme.change_mode(dark);
    // The theme is moved in, so each pass of the loop builds its own.
    kit_toaster::expect_toast_through_a_mode_switch<toaster::Toast>(std::move(theme), expect_shadow_ui_box);
  }
}

TEST(ShadowUIToastDeathTest, ReadingTheKitToastWhileItIsUpdatedStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](loom::app::App& app) {
          namespace ht = headless::components::toaster;
          // The state and its event target are set up before the toast, so the nested read is the
          // only thing left to stop the process.
          auto state = headless::components::SharedCell<ht::ToastState>::make();
          state->borrow_mut()->event_target.set(
              app.new_entity<ht::ToastElementRenderer>([](auto&) { return ht::ToastElementRenderer {}; }));
          auto toast = toaster::Toast::new_entity(state, app);
          // `update` holds the toast while the callback runs, so the `read` inside it hits the
          // guard. The death test runs this in a child process and matches the message on its
          // error output.
          toast.update(app, [&](toaster::Toast&, loom::app::Context<toaster::Toast>&) { (void)toast.read(app); });
        });
      },
      "cannot read shadow_ui::components::toaster::Toast while it is already being updated");
}

}  // namespace
}  // namespace shadow_ui::components

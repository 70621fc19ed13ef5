/*
 * Checks that a toast shown through the shared toaster kit is painted with the theme's panel fill,
 * 8 px corners and the third overlay shadow level, starting from light and from dark. The kit
 * receives expect_radicle_box as the check to run on its window.
 */
#include <gtest/gtest.h>

#include "headless/tests/kit_scene.h"
#include "headless/tests/kit_toaster.h"
#include "radicle/components/toaster/toast.h"

namespace radicle::components {
namespace {

using theme::Theme;

std::vector<color::Hsla> level_colors(const std::vector<theme::Shadow>& level) {
  std::vector<color::Hsla> out;
  for (const auto& s : level) out.push_back(s.color);
  return out;
}

void expect_radicle_box(kit_toaster::ToasterWindow& t, const std::string& name) {
  // Read from the app on each call, so the expected colours follow a mode switch.
  const Theme& theme = *t.w.with_app([](loom::app::App& app) { return &app.global<Theme>(); });
  const auto* box = t.box();
  // ASSERT returns from the function on null, before box is dereferenced below.
  ASSERT_NE(box, nullptr) << name;
  EXPECT_EQ(box->fill.color, Theme::panel_background(theme.scales)) << name;
  // The 1 px border has no colour of its own: nothing is painted for it.
  EXPECT_EQ(t.box(true), nullptr) << name;
  EXPECT_FLOAT_EQ(box->corner_radii.top_left.value, 8) << name;
  EXPECT_EQ(t.shadow_colors(*box), level_colors(Theme::overlay_shadows(theme.scales)[2])) << name;
}

TEST(RadicleToastTest, AKitToastShowsInTheToasterRestylesWithTheModeAndCloses) {
  for (const bool dark : { false, true }) {
    Theme theme;
    theme.change_mode(dark);
    kit_toaster::expect_toast_through_a_mode_switch<toaster::Toast>(std::move(theme), expect_radicle_box);
  }
}

}  // namespace
}  // namespace radicle::components

/*
 * Checks the video player's play button twice: painted in a window, where it must be a centred
 * pane of frosted glass, and as plain button values, where the recipe must add layout without
 * colours or state styles.
 */
#include "shadow-ui/components/video_player/video_player.h"

#include <gtest/gtest.h>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"
#include "shadow-ui/components/button/button.h"

namespace shadow_ui::components::video_player {
namespace {

TEST(ShadowUIVideoPlayer, ThePlayButtonIsAFortyPixelSquareOfFrostedGlassWithoutColours) {
  for (bool dark : {false, true}) {
    theme::Theme theme = theme::Theme::create(1, std::nullopt, std::nullopt);
    theme.change_mode(dark);
    // Medium corners: the factor × radius step 5.
    const float radius = button::shadow_ui_radius(theme, theme::RadiusKind::Medium, 5);
    // The theme is moved into the window here, so the radius has to be taken from it beforehand.
    kit_scene::KitWindow w(std::move(theme), [](const loom::focus::FocusHandle&, loom::window::Window&, loom::app::App&) {
      auto v = VideoPlayer::make(loom::element::ElementId::name("clip"));
      v.player.props.base.emplace();
      // The fixed size makes the centre predictable; only the base style is touched, not the
      // button's.
      v.player.props.base->base_style->size.width = loom::geometry::Length(kit_scene::px(200));
      v.player.props.base->base_style->size.height = loom::geometry::Length(kit_scene::px(100));
      return std::move(v).into_element();
    });
    const std::string name = dark ? "dark" : "light";
    // Nothing plays without a source: the play button, centred in 200 × 100 at (10, 10).
    const auto at = kit_scene::bounds(90, 40, 40, 40);
    // Half of the space left over gives the position: 10 + (200 - 40) / 2 = 90 across and 10 +
    // (100 - 40) / 2 = 40 down. The empty `Expected` says that the square has no fill, shadow or
    // outline of its own.
    kit_scene::expect_painted(w.scene(), at, kit_scene::Expected {}, name);
    const auto& glasses = w.scene().glasses();
    // One glass pane in the whole scene, which also makes the index 0 below valid.
    ASSERT_EQ(glasses.size(), 1u) << name;
    EXPECT_EQ(glasses[0].bounds, at) << name;
    EXPECT_EQ(glasses[0].glass_type, static_cast<std::uint32_t>(loom::style::GlassType::Frosted)) << name;
    EXPECT_FLOAT_EQ(glasses[0].corner_radii.top_left.value, radius) << name;
    EXPECT_TRUE(w.named("lucide-icons/play.svg").has_value()) << name;
    // Play present and pause absent together show which of the two buttons was built.
    EXPECT_FALSE(w.named("lucide-icons/pause.svg").has_value()) << name;
  }
}

TEST(ShadowUIVideoPlayer, PlayAndPauseAreIconOnlySize4ButtonsOfTheirOwnWithOnlyTheLayoutRecipe) {
  const theme::Theme theme = theme::Theme::create(1, std::nullopt, std::nullopt);
  const auto play = shadow_ui_video_play_button(theme);
  const auto pause = shadow_ui_video_pause_button(theme);
  // The two stand in for each other in one player, so different ids keep their element state
  // apart.
  EXPECT_NE(play.element_id, pause.element_id);
  for (const auto* b : {&play, &pause}) {
    EXPECT_EQ(b->size, headless::components::button::ButtonSize::Size4);
    EXPECT_TRUE(b->icon_only);
    EXPECT_EQ(b->children.size(), 1u);
    // No slot for hover, active, focus or selected is filled, so the button looks the same in each
    // of them.
    EXPECT_FALSE(b->hover_modifiers || b->active_modifiers || b->focus_modifiers || b->selected_modifiers);
    // The base modifiers are folded into one style first, since any of them could have set a
    // colour.
    const auto base = loom::style::fold_style_modifiers(b->base_modifiers);
    EXPECT_FALSE(base.background.has_value());
    EXPECT_FALSE(base.text.color.has_value());
    EXPECT_EQ(base.corner_superellipse, 0.5f);
  }
}

}  // namespace
}  // namespace shadow_ui::components::video_player

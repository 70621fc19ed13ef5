/*
 * Checks the video player's buttons, first as painted over a player without a source, then as the
 * button values the two factory functions return. The painted test looks for both the circle's
 * place and colour and for which icon was drawn.
 */
#include "radicle/components/video_player/video_player.h"

#include <gtest/gtest.h>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace radicle::components::video_player {
namespace {

TEST(RadicleVideoPlayer, ThePlayButtonIsASolidPrimaryCircleOverTheVideo) {
  for (bool dark : { false, true }) {
    theme::Theme theme = theme::Theme::create(0, std::nullopt, std::nullopt);
    theme.change_mode(dark);
    const auto& indigo = theme::scale_for_color(theme.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary);
    // Built before the theme is moved into the window, since indigo is looked up in its scales. A
    // radius of 20 is half the button's 40 px, which makes it a circle.
    const kit_scene::Expected want { indigo.step(9), 20 };
    kit_scene::KitWindow w(std::move(theme), [](const loom::focus::FocusHandle&, loom::window::Window&, loom::app::App&) {
      auto v = VideoPlayer::make(loom::element::ElementId::name("clip"));
      // The base props are optional and have to be created before a size can be written into them.
      v.player.props.base.emplace();
      v.player.props.base->base_style->size.width = loom::geometry::Length(kit_scene::px(200));
      v.player.props.base->base_style->size.height = loom::geometry::Length(kit_scene::px(100));
      return std::move(v).into_element();
    });
    // Nothing plays without a source: the play button, centred in 200 × 100 at (10, 10).
    kit_scene::expect_painted(w.scene(), kit_scene::bounds(90, 40, 40, 40), want, dark ? "dark" : "light");
    EXPECT_TRUE(w.named("radix-icons/play.svg").has_value());
    EXPECT_FALSE(w.named("radix-icons/pause.svg").has_value());
  }
}

TEST(RadicleVideoPlayer, PlayAndPauseAreFullSize4SolidPrimaryButtonsOfTheirOwn) {
  const auto play = radicle_video_play_button();
  const auto pause = radicle_video_pause_button();
  // The two buttons match in all the properties checked below, so their ids have to tell them
  // apart.
  EXPECT_NE(play.element_id, pause.element_id);
  for (const auto* b : { &play, &pause }) {
    EXPECT_EQ(b->size, headless::components::button::ButtonSize::Size4);
    EXPECT_EQ(b->radius, theme::RadiusKind::Full);
    EXPECT_EQ(b->role, theme::ColorRole::Primary);
    EXPECT_EQ(b->variant, headless::components::button::ButtonVariant::Solid);
    EXPECT_EQ(b->children.size(), 1u);
  }
}

}  // namespace
}  // namespace radicle::components::video_player

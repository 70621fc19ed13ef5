#include "radicle/components/video_player/video_player.h"

#include <gtest/gtest.h>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace radicle::components::video_player {
namespace {

TEST(RadicleVideoControls, PlayAndPauseAreSolidPrimaryCirclesWithTheirIcon) {
  for (bool play : { true, false }) {
    theme::Theme theme = theme::Theme::create(0, std::nullopt, std::nullopt);
    const auto& indigo = theme::scale_for_color(theme.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary);
    const kit_scene::Expected want { indigo.step(9), 20 };
    kit_scene::KitWindow w(std::move(theme), [play](const loom::focus::FocusHandle&, loom::window::Window&, loom::app::App&) {
      return (play ? radicle_video_play_button() : radicle_video_pause_button()).into_element();
    });
    kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 40, 40), want, play ? "play" : "pause");
    EXPECT_TRUE(w.named(play ? "radix-icons/play.svg" : "radix-icons/pause.svg").has_value());
  }
  EXPECT_NE(radicle_video_play_button().button.element_id, radicle_video_pause_button().button.element_id);
}

}  // namespace
}  // namespace radicle::components::video_player

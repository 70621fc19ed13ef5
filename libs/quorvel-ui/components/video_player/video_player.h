#pragma once
// VideoPlayer: the application's video element, written once and drawn by
// the kit the Theme names when it is laid out: the kit dresses the play
// and pause buttons, the headless player opens the source and draws it.
// The kit's name is part of the player's id path, so a kit switch gives
// the player a new renderer: the source is opened again, not playing.
//
//   auto v = VideoPlayer::make(ElementId::code_location());
//   parent.child(std::move(v).src("https://example.org/a.mp4").into_element());

#include <optional>
#include <string>

#include "headless/components/video_player/xrenderer.h"
#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"

namespace quorvel_ui::components::video_player {

class VideoPlayer : public loom::components::DelegatingElement {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::video_player::video_player::VideoPlayer";

  headless::components::video_player::VideoPlayerProps props;
  // The owner's renderer, when it keeps one; else the player keeps its own.
  std::optional<loom::entity::Entity<headless::components::video_player::VideoPlayerRenderer>> renderer;

  static VideoPlayer make(loom::element::ElementId id);
  // A URL or a file path, in place of the earlier one.
  VideoPlayer&& src(std::string source) &&;
  // The element base's style; stops with "default option value must be
  // present" once the base was taken.
  loom::style::StyleRefinement& style_mut();

  loom::element::AnyElement into_element() &&;
  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

}  // namespace quorvel_ui::components::video_player

/*
 * Connects an element to the renderer entity that does its drawing. At layout the element picks
 * the renderer, hands over its settings, has it apply the source and then lays out the entity's
 * view as its child. The settings are moved, so an element has none left after one layout.
 */
#include "headless/components/video_player/video_player.h"

#include "headless/components/element_state_entity.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"

namespace headless::components::video_player {

namespace {
constexpr const char* kComponentName = "headless::components::video_player::video_player::VideoPlayer";

VideoPlayerRenderer make_renderer(loom::app::Context<VideoPlayerRenderer>& cx) {
  VideoPlayerRenderer r;
  // A weak handle, because a strong one stored in the entity itself would keep it alive.
  r.self = cx.weak_entity();
  return r;
}
}  // namespace

loom::entity::Entity<VideoPlayerRenderer> new_video_player_renderer(loom::app::App& app) {
  return app.new_entity<VideoPlayerRenderer>(make_renderer);
}

VideoPlayer VideoPlayer::make(loom::element::ElementId id) {
  VideoPlayer v;
  v.props.base.emplace();
  v.props.base->element_id = std::move(id);
  return v;
}

loom::element::AnyElement VideoPlayer::into_element() && { return loom::element::make_element(std::move(*this)); }

std::optional<loom::element::ElementId> VideoPlayer::id() const {
  // This is the component's fixed name. The owner's id stays in props.base, where it selects the
  // element state at layout.
  return loom::element::ElementId::name(kComponentName);
}

std::pair<loom::element::LayoutId, VideoPlayer::RequestLayoutState> VideoPlayer::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  // Read before props is moved away below; without an id the state is keyed by the integer 0.
  std::optional<loom::element::ElementId> own = props.base ? props.base->element_id : std::nullopt;
  loom::entity::Entity<VideoPlayerRenderer> handle =
      renderer ? *renderer
               : components::element_state_entity<VideoPlayerRenderer>(
                     own ? *own : loom::element::ElementId::integer(0), window, app);
  app.update_entity(handle, [&](VideoPlayerRenderer& r, loom::app::Context<VideoPlayerRenderer>& cx) {
    // An owner's renderer may arrive without a live self handle, so it is set before the source is
    // applied.
    if (!r.self.upgrade()) r.self = cx.weak_entity();
    r.props = std::move(props);
    r.apply_source(app);
  });
  return layout_child(loom::components::AnyView::from(handle).into_element(), window, app);
}

}  // namespace headless::components::video_player

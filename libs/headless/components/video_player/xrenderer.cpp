/*
 * Opens a video source through the platform, keeps the player in step with the source in the
 * props, and builds the element tree shown for it. apply_source swaps the player; render reads the
 * playback state afresh, picks the video or the placeholder and lays the button over it. Two
 * listeners lead back into the renderer through a weak handle: a mouse move restarts the hide
 * timer, and a click toggles playback and asks for a redraw. render moves the buttons out of the
 * props, so both must be filled in again before the next call.
 */
#include "headless/components/video_player/xrenderer.h"

#include "headless/components/video_player/media_source.h"
#include "headless/components/video_player/video_surface.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "theme/theme.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::video_player {

namespace {
constexpr const char* kTarget = "headless::components::video_player::xrenderer";
constexpr const char* kVideoTarget = "video::windows::video";
// The slash pattern of the placeholder, as the framework's background packs it.
constexpr float kPlaceholderPattern = 133693440.0f;

using loom::components::Div;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;

Length full() { return Length(DefiniteLength::fraction(1)); }

std::string optional_text(const std::optional<std::string>& s) { return s ? "Some(\"" + *s + "\")" : "None"; }

loom::executor::Task<void> hide_controls_later(loom::entity::WeakEntity<VideoPlayerRenderer> self,
                                               loom::app::AsyncApp cx) {
  co_await cx.background_executor().timer(std::chrono::seconds(2));
  // The state only: a playing video draws every frame, a paused one shows
  // the controls anyway.
  (void)cx.update([&](loom::app::App& app) {
    // The renderer may have gone during the two seconds; the weak handle then gives nothing and
    // the task just ends.
    if (auto renderer = self.upgrade()) {
      app.update_entity(*renderer, [](VideoPlayerRenderer& r, loom::app::Context<VideoPlayerRenderer>&) {
        r.controls_visible = false;
      });
    }
  });
}

Div placeholder(loom::app::App& app) {
  const color::Hsla c = app.global<theme::Theme>().muted_colors().step(6);
  return loom::components::div().style([&](StyleRefinement& s) {
    s.size.width = full();
    s.size.height = full();
    s.background = loom::style::Background::slash(c, kPlaceholderPattern);
  });
}
}  // namespace

xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> open_source(std::string_view source, loom::app::App& app) {
  XLOG_DEBUG(kTarget, "video_url={}", source);
  XLOG_DEBUG(kVideoTarget, "source_url_or_path={}", source);
  // Each TRY returns the error at once, so a source that cannot be normalised never reaches the
  // platform.
  auto url = TRY(normalize_media_source_url(source));
  XLOG_DEBUG(kVideoTarget, "normalized_source_url={}", url);
  auto opened = app.platform().open_video(url);
  auto player = TRY(std::move(opened).context("failed to set media source"));
  XLOG_DEBUG(kVideoTarget, "video_backend=FFmpeg");
  return player;
}

VideoPlayerRenderer::~VideoPlayerRenderer() {
  // A moved-from renderer holds no player, because moving a shared_ptr empties it, so its
  // destruction does not pause the video that went to the new owner.
  if (!player) return;
  XLOG_DEBUG(kTarget, "is_playing={}", is_playing);
  player->pause();
}

void VideoPlayerRenderer::apply_source(loom::app::App& app) {
  if (player) {
    // An unchanged source leaves the running playback alone, so this can be called repeatedly
    // without restarting the video.
    if (props.source == current_source) return;
    XLOG_DEBUG(kTarget, "video_url={}", optional_text(current_source));
    XLOG_DEBUG(kTarget, "new_video_url={}", optional_text(props.source));
    // The old player is let go before the new source is tried. If the new source is absent or
    // fails to open, player stays null and render falls back to the placeholder.
    player->pause();
    player.reset();
    is_playing = false;
    current_source.reset();
  }
  if (!props.source) return;
  auto opened = open_source(*props.source, app);
  if (!opened.ok()) {
    XLOG_ERROR(kTarget, "error={}", opened.error().display_chain());
    return;
  }
  // Reached only on success, so current_source names the source of the player held. After a
  // failure both stay empty and the next call tries to open the source again.
  player = std::move(opened).value();
  current_source = props.source;
}

void VideoPlayerRenderer::toggle_playback() {
  if (!player) return;
  // The choice rests on the player's own state, not on is_playing, which is only as fresh as the
  // last render or toggle.
  const auto state = player->playback_state();
  XLOG_DEBUG(kTarget, "playback_state={}", loom::platform::playback_state_name(state));
  switch (state) {
    case loom::platform::PlaybackState::Stopped:
      // A stopped video is wound back to the start before it plays; a paused one goes on from
      // where it was.
      player->seek(0.0);
      player->play();
      is_playing = true;
      break;
    case loom::platform::PlaybackState::Playing:
      player->pause();
      is_playing = false;
      break;
    case loom::platform::PlaybackState::Paused:
      player->play();
      is_playing = true;
      break;
  }
  XLOG_DEBUG(kTarget, "is_playing={}", is_playing);
}

void VideoPlayerRenderer::show_controls(loom::app::Context<VideoPlayerRenderer>& cx) {
  controls_visible = true;
  // Replacing the handle cancels the previous task.
  hide_task = cx.spawn([](loom::entity::WeakEntity<VideoPlayerRenderer> me, loom::app::AsyncApp async) {
    return hide_controls_later(std::move(me), std::move(async));
  });
}

loom::element::AnyElement VideoPlayerRenderer::render(loom::window::Window&, loom::app::App& app) {
  if (player) {
    const auto state = player->playback_state();
    XLOG_DEBUG(kTarget, "playback_state={}", loom::platform::playback_state_name(state));
    // Picks up changes made outside toggle_playback, so the button matches what the player is
    // doing. Without a player the flag is already false.
    is_playing = state == loom::platform::PlaybackState::Playing;
  }
  if (!props.play_button || !props.pause_button) xstd::panic("default option value must be present");
  button::Button play = std::move(*props.play_button);
  button::Button pause = std::move(*props.pause_button);
  props.play_button.reset();
  props.pause_button.reset();
  XLOG_DEBUG(kTarget, "is_playing={}", is_playing);
  XLOG_DEBUG(kTarget, "is_control_overlay_visible={}", controls_visible);

  Div outer;
  if (props.base) {
    outer.interactivity = std::move(*props.base);
    props.base.reset();
  }
  {
    // Set after the caller's base has been moved in, so these values win over its own. The
    // relative position makes this box the reference for the absolute overlay below.
    auto& s = *outer.interactivity.base_style;
    s.position = loom::style::Position::Relative;
    s.overflow.x = loom::style::Overflow::Hidden;
    s.overflow.y = loom::style::Overflow::Hidden;
  }
  // NOTE: a source that failed to load shows the placeholder, as one that
  // could not be opened does.
  if (player && !player->has_failed())
    outer.children.push_back(video_surface(player));
  else
    outer.children.push_back(std::move(placeholder(app)).into_element());

  // The listeners hold a weak handle, so the element tree does not keep the renderer alive; an
  // update after it has gone does nothing, and its result is dropped.
  const auto weak = self;
  outer.interactivity.mouse_move_listeners.push_back(
      [weak](const loom::window::MouseMoveEvent&, loom::window::DispatchPhase phase, const loom::window::Hitbox& hitbox,
             loom::window::Window& w, loom::app::App& a) {
        // Acting in one phase only keeps a single mouse move from restarting the timer more than
        // once.
        if (phase != loom::window::DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
        (void)weak.update(a, [](VideoPlayerRenderer& r, loom::app::Context<VideoPlayerRenderer>& cx) {
          r.show_controls(cx);
        });
      });

  if (!is_playing || controls_visible) {
    button::Button control = is_playing ? std::move(pause) : std::move(play);
    // A button may come without a base; one is made here to carry the listener. Listeners the
    // caller already attached stay, and this one is added after them.
    if (!control.base) control.base.emplace();
    control.base->click_listeners.push_back([weak](const loom::components::ClickEvent&, loom::window::Window&,
                                                   loom::app::App& a) {
      (void)weak.update(a, [](VideoPlayerRenderer& r, loom::app::Context<VideoPlayerRenderer>& cx) {
        r.toggle_playback();
        cx.notify();
      });
    });
    Div overlay = loom::components::div().style([](StyleRefinement& s) {
      s.position = loom::style::Position::Absolute;
      // Four zero insets stretch the overlay over the whole box, and the flex settings below then
      // centre the button in it.
      s.inset.top = s.inset.right = s.inset.bottom = s.inset.left = Length(loom::geometry::px(0));
      s.display = loom::style::Display::Flex;
      s.align_items = loom::style::AlignItems::Center;
      s.align_content = loom::style::AlignContent::Center;
      s.justify_content = loom::style::AlignContent::Center;
    });
    overlay.children.push_back(std::move(control).into_element());
    outer.children.push_back(std::move(overlay).into_element());
  }
  return std::move(outer).into_element();
}

}  // namespace headless::components::video_player

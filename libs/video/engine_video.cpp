/*
 * Plays a video through a MediaEngine and hands out its picture as a luma and a chroma plane.
 * Control calls go to the engine first and are then recorded in the shared state, which the
 * engine's callback also writes; most getters answer from that record. transfer_frame() drives the
 * picture: it makes sure that the planes exist, asks the engine for a new frame and returns the
 * planes. The mutex is not recursive, so ensure_render_texture(), which takes it, must be called
 * before the caller locks.
 */
#include "video/engine_video.h"

#include <cmath>
#include <string>

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace video {

namespace {
constexpr const char* kTarget = "video::windows::video";

using loom::platform::PlaybackState;
using loom::platform::VideoFrame;
using loom::scene::PlaneFormat;
using loom::scene::VideoPlane;

// Black planes of a frame's size (full-range Y 0, chroma at its midpoint).
RenderTexture black_texture(std::uint32_t width, std::uint32_t height) {
  const auto w = std::int32_t(width), h = std::int32_t(height);
  // Chroma has half the resolution each way, rounded up so that an odd edge is still covered: a 5
  // x 3 frame gets 3 x 2 chroma samples, 12 bytes at two bytes each.
  const std::int32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  auto luma = std::make_shared<VideoPlane>(VideoPlane {w, h, PlaneFormat::R8, std::vector<std::uint8_t>(std::size_t(w) * h, 0)});
  auto chroma =
      std::make_shared<VideoPlane>(VideoPlane {cw, ch, PlaneFormat::Rg8, std::vector<std::uint8_t>(std::size_t(cw) * ch * 2, 128)});
  return {std::move(luma), std::move(chroma)};
}

std::string optional_text(const std::optional<double>& value) {
  return value ? fmt::format("Some({})", *value) : std::string("None");
}
}  // namespace

// The callback shares ownership of the state and holds no pointer to the player, so an event that
// arrives late still finds the state alive.
EngineNotify make_engine_notify(std::shared_ptr<SharedPlaybackState> state) {
  return [state = std::move(state)](EngineEvent event, std::int64_t param1, std::int64_t param2) {
    XLOG_DEBUG(kTarget, "media_engine_event={}", std::uint32_t(event));
    XLOG_DEBUG(kTarget, "media_engine_param1={}", param1);
    XLOG_DEBUG(kTarget, "media_engine_param2={}", param2);
    switch (event) {
      case EngineEvent::Error: {
        XLOG_ERROR(kTarget, "media_engine_error={}", param1);
        XLOG_ERROR(kTarget, "media_engine_error_code={}", param2);
        std::lock_guard lock(state->mutex);
        state->state = PlaybackState::Stopped;
        // Kept apart from the state because a normal end also leaves Stopped; has_failed() tells
        // the two cases apart.
        state->failed = true;
        break;
      }
      case EngineEvent::LoadedMetadata:
        XLOG_DEBUG(kTarget, "media_engine_loaded_metadata=true");
        break;
      case EngineEvent::Ended: {
        {
          std::lock_guard lock(state->mutex);
          state->state = PlaybackState::Stopped;
        }
        XLOG_DEBUG(kTarget, "media_engine_ended=true");
        break;
      }
    }
  };
}

EngineVideo::EngineVideo(std::shared_ptr<SharedPlaybackState> state, std::unique_ptr<MediaEngine> engine)
    : m_state(std::move(state)), m_engine(std::move(engine)) {}

EngineVideo::~EngineVideo() {
  // NOTE: the engine's own teardown stops its threads promptly (its I/O is
  // interruptible), so dropping a player never waits on a stalled source.
  if (m_engine) (void)m_engine->pause();
  m_engine.reset();
}

// Panics when there is no engine. The destructor tests m_engine itself instead, so destroying a
// player without one does not panic.
MediaEngine& EngineVideo::engine() const {
  if (!m_engine) xstd::panic("default option value must be present");
  return *m_engine;
}

void EngineVideo::play() {
  // When the engine refuses, the recorded state stays as it was, so a failed start is not reported
  // as Playing. pause() follows the same rule.
  if (auto r = engine().play(); !r.ok()) {
    XLOG_ERROR(kTarget, "play_error={}", r.error().display_chain());
    return;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->state = PlaybackState::Playing;
}

void EngineVideo::pause() {
  if (auto r = engine().pause(); !r.ok()) {
    XLOG_ERROR(kTarget, "pause_error={}", r.error().display_chain());
    return;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->state = PlaybackState::Paused;
}

// Best effort, unlike play() and pause(): both engine results are dropped and the state becomes
// Stopped even if pausing or rewinding fails.
void EngineVideo::stop() {
  (void)engine().pause();
  (void)engine().set_current_time(0.0);
  std::lock_guard lock(m_state->mutex);
  m_state->state = PlaybackState::Stopped;
}

void EngineVideo::seek(double seconds) {
  if (auto r = engine().set_current_time(seconds); !r.ok())
    XLOG_ERROR(kTarget, "seek_error={}", r.error().display_chain());
  std::lock_guard lock(m_state->mutex);
  // A paused player refreshes its picture here, without waiting for a stream tick in
  // transfer_frame(). Before the planes exist there is nothing to write into, so the step is
  // skipped.
  if (m_state->state == PlaybackState::Paused && m_state->render_texture) {
    if (auto r = engine().transfer_video_frame(*m_state->render_texture); !r.ok())
      XLOG_ERROR(kTarget, "seek_transfer_video_frame_error={}", r.error().display_chain());
  }
}

void EngineVideo::set_loop(bool loop) {
  engine().set_loop(loop);
  std::lock_guard lock(m_state->mutex);
  m_state->loop = loop;
}

bool EngineVideo::is_looping() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->loop;
}

void EngineVideo::set_volume(float volume) {
  if (auto r = engine().set_volume(double(volume)); !r.ok())
    XLOG_ERROR(kTarget, "set_volume_error={}", r.error().display_chain());
  // Recorded even if the engine refused the value, so volume() returns what was last asked for.
  std::lock_guard lock(m_state->mutex);
  m_state->volume = volume;
}

float EngineVideo::volume() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->volume;
}

void EngineVideo::set_muted(bool muted) {
  engine().set_muted(muted);
  std::lock_guard lock(m_state->mutex);
  m_state->muted = muted;
}

bool EngineVideo::is_muted() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->muted;
}

PlaybackState EngineVideo::playback_state() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->state;
}

bool EngineVideo::has_failed() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->failed;
}

bool EngineVideo::is_playing() const { return playback_state() == PlaybackState::Playing; }

// Tries the metadata step first, so the size appears on the first call after the engine knows it.
// A failure there is not logged here and shows only as an empty result; duration() works the same
// way.
std::optional<std::pair<double, double>> EngineVideo::video_size() {
  (void)ensure_render_texture();
  std::lock_guard lock(m_state->mutex);
  return m_state->video_size;
}

std::optional<double> EngineVideo::duration() {
  (void)ensure_render_texture();
  std::lock_guard lock(m_state->mutex);
  return m_state->duration;
}

// Asked of the engine each time, as the position is not kept in the shared state.
double EngineVideo::current_time() { return engine().current_time(); }

xstd::Result<EngineVideo::Metadata> EngineVideo::ensure_render_texture() {
  std::lock_guard lock(m_state->mutex);
  // Existing planes end the step at once, so the size, duration and colour matrix stay as they
  // were when it first succeeded.
  if (m_state->render_texture) return Metadata::Ready;
  MediaEngine& e = engine();
  if (e.ready_state() == 0) return Metadata::NotReady;
  auto size = e.native_video_size();
  if (!size.ok()) return xstd::error("failed to get native video size");
  const auto [width, height] = size.value();
  // A zero edge counts as not known yet, not as an error, so a later call tries again.
  if (width == 0 || height == 0) return Metadata::NotReady;
  XLOG_DEBUG(kTarget, "frame_width={}", width);
  XLOG_DEBUG(kTarget, "frame_height={}", height);
  m_state->frame_width = width;
  m_state->frame_height = height;
  m_state->video_size = std::pair {double(width), double(height)};
  const double d = e.duration();
  // NaN, infinite, zero and negative lengths all become "no duration"; 12.5 is kept as it is.
  m_state->duration = std::isfinite(d) && d > 0 ? std::optional(d) : std::nullopt;
  XLOG_DEBUG(kTarget, "duration={}", optional_text(m_state->duration));
  m_state->color_matrix_type = loom::platform::color_matrix_type(width, height);
  // The presence of the planes marks the step as done. They start out black, so there is a defined
  // picture before the first transfer.
  m_state->render_texture = black_texture(width, height);
  return Metadata::Ready;
}

std::optional<VideoFrame> EngineVideo::transfer_frame() {
  auto metadata = ensure_render_texture();
  if (!metadata.ok()) {
    XLOG_ERROR(kTarget, "ensure_render_texture_error={}", metadata.error().display_chain());
    return std::nullopt;
  }
  if (metadata.value() == Metadata::NotReady) return std::nullopt;

  PlaybackState state;
  bool frame_ready;
  {
    // Copies what the decision below needs and releases the lock, so the engine's tick runs
    // without it.
    std::lock_guard lock(m_state->mutex);
    if (!m_state->render_texture || !m_state->render_texture->luma || !m_state->render_texture->chroma)
      return std::nullopt;
    state = m_state->state;
    frame_ready = m_state->frame_ready;
  }
  MediaEngine& e = engine();
  // A good tick copies the new frame into the planes. If that copy fails, the error is logged and
  // the planes are still returned.
  if (e.on_video_stream_tick().ok()) {
    std::lock_guard lock(m_state->mutex);
    if (auto r = e.transfer_video_frame(*m_state->render_texture); r.ok())
      m_state->frame_ready = true;
    else
      XLOG_ERROR(kTarget, "transfer_video_frame_error={}", r.error().display_chain());
  } else if (state == PlaybackState::Stopped && !frame_ready) {
    // Stopped with no frame transferred yet: there is nothing to show. In the other cases without
    // a new frame, such as paused or playing between frames, the planes are returned again as they
    // are.
    return std::nullopt;
  }
  std::lock_guard lock(m_state->mutex);
  const RenderTexture& t = *m_state->render_texture;
  // Hands out the plane pointers, not a copy of the pixels.
  return VideoFrame {t.luma, t.chroma, m_state->frame_width, m_state->frame_height, m_state->color_matrix_type};
}

}  // namespace video

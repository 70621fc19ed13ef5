/*
 * Builds players by pairing an engine with a shared playback state. For a real source the state
 * comes first, because the notify callback handed to the FFmpeg engine is made from it, and the
 * player then takes over both. The fake path skips loading: its engine logs transport calls in the
 * script and answers queries from the script's fields.
 */
#include "video/open_video.h"

#include <fmt/format.h>

#include "video/engine_video.h"

namespace video {

namespace {

// Holds no EngineNotify, so it never raises Error, LoadedMetadata or Ended; a test that needs
// those events has to call a notify itself.
class FakeEngine final : public MediaEngine {
 public:
  explicit FakeEngine(std::shared_ptr<FakeEngineScript> script) : m_script(std::move(script)) {}

  xstd::Result<void> play() override {
    m_script->calls.emplace_back("play");
    return xstd::ok();
  }
  xstd::Result<void> pause() override {
    m_script->calls.emplace_back("pause");
    return xstd::ok();
  }
  xstd::Result<void> set_current_time(double seconds) override {
    m_script->calls.push_back(fmt::format("seek {}", seconds));
    // The position moves only here: play does not advance it, so it stays put between seeks.
    m_time = seconds;
    return xstd::ok();
  }
  double current_time() override { return m_time; }
  void set_loop(bool loop) override { m_script->calls.push_back(fmt::format("loop {}", loop)); }
  xstd::Result<void> set_volume(double volume) override {
    m_script->calls.push_back(fmt::format("volume {}", volume));
    return xstd::ok();
  }
  void set_muted(bool muted) override { m_script->calls.push_back(fmt::format("muted {}", muted)); }
  // Read at each call, so a test can flip `loads` on a live player; anything above 0 means the
  // metadata is known.
  int ready_state() override { return m_script->loads ? 4 : 0; }
  xstd::Result<std::pair<std::uint32_t, std::uint32_t>> native_video_size() override {
    // Answers even while `loads` is false; ready_state and the tick are what signal that nothing
    // has loaded.
    return std::pair {m_script->width, m_script->height};
  }
  double duration() override { return m_script->duration; }
  xstd::Result<void> on_video_stream_tick() override {
    if (!m_script->loads) return xstd::error("no video frame");
    return xstd::ok();
  }
  xstd::Result<void> transfer_video_frame(RenderTexture& target) override {
    using loom::scene::PlaneFormat;
    using loom::scene::VideoPlane;
    const auto w = std::int32_t(m_script->width), h = std::int32_t(m_script->height);
    // Rounds up so an odd edge keeps its chroma: 5 x 3 luma gets 3 x 2 chroma.
    const std::int32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    // New planes on every call, so a frame handed over earlier keeps its bytes.
    target.luma = std::make_shared<VideoPlane>(
        VideoPlane {w, h, PlaneFormat::R8, std::vector<std::uint8_t>(std::size_t(w) * h, m_script->y)});
    std::vector<std::uint8_t> uv(std::size_t(cw) * ch * 2);
    for (std::size_t i = 0; i < uv.size(); i += 2) {
      uv[i] = m_script->u;
      uv[i + 1] = m_script->v;
    }
    target.chroma = std::make_shared<VideoPlane>(VideoPlane {cw, ch, PlaneFormat::Rg8, std::move(uv)});
    return xstd::ok();
  }

 private:
  std::shared_ptr<FakeEngineScript> m_script;
  double m_time { 0.0 };
};

}  // namespace

xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> open_video(std::string_view source, ffmpeg::FfmpegOptions options) {
  auto state = std::make_shared<SharedPlaybackState>();
  // A refused source returns its error from here, before any player exists.
  auto engine = TRY(ffmpeg::open_ffmpeg_engine(source, make_engine_notify(state), options));
  return std::shared_ptr<loom::platform::VideoPlayback>(std::make_shared<EngineVideo>(std::move(state), std::move(engine)));
}

std::shared_ptr<loom::platform::VideoPlayback> open_fake_video(std::shared_ptr<FakeEngineScript> script) {
  auto state = std::make_shared<SharedPlaybackState>();
  return std::make_shared<EngineVideo>(std::move(state), std::make_unique<FakeEngine>(std::move(script)));
}

}  // namespace video

// Decoding a 1080p clip into the renderer's planes, beside the ffmpeg
// program decoding the same clip to nothing (`ffmpeg -f null`), and
// uploading and drawing one 1080p frame through the surface pipeline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/brief_run.h"
#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"
#include "loom-linux/text/text_rendering_params.h"
#include "loom/scene/scene.h"
#include "testing/temp_dir.h"
#include "video/open_video.h"

namespace {

// 5 s at 30 frames a second; 1 s in a brief run.
const int kFrames = brief_run::amount(150, 30);

// Makes the test clip on the first call and hands back the same path afterwards, so the three
// benchmarks share one encode. The TempDir is held by a pointer that is never deleted, so its
// destructor does not run and the static path is not tied to the order in which statics are
// destroyed.
const std::filesystem::path& clip() {
  static testing_support::TempDir* dir = new testing_support::TempDir;
  static const std::filesystem::path path = [] {
    auto p = *dir / "clip1080.mp4";
    // The length follows from the frame count: 150 / 30 gives 5 seconds, 30 / 30 gives 1. The
    // division is between integers, so kFrames has to stay a multiple of 30, or the clip would
    // hold fewer frames than the counters below claim.
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                "testsrc2=size=1920x1080:rate=30:duration=" + std::to_string(kFrames / 30) +
                                " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + p.string() + "'";
    // Without the clip none of the benchmarks can run, so a failed encode ends the whole program.
    if (std::system(command.c_str()) != 0) std::abort();
    return p;
  }();
  return path;
}

void BM_DecodeToPlanes1080p(benchmark::State& state) {
  video::ffmpeg::FfmpegOptions options;
  options.audio = false;
  options.paced = false;
  const std::string path = clip().string();  // made before the timing starts
  for (auto _ : state) {
    // A new player is opened for each iteration because each one is played to its end; the cost of
    // opening is therefore part of the measured time.
    auto player = video::open_video(path, options).value();
    player->play();
    while (player->playback_state() != loom::platform::PlaybackState::Stopped)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // kIsRate divides the total by the elapsed time: 3 iterations of 150 frames are 450 frames, so
  // 1.5 seconds would read as 300 frames a second.
  state.counters["frames_per_s"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
// Wall time is what counts here, since the benchmark's own thread mostly sleeps while the player
// works, and its CPU time would be close to nothing.
BENCHMARK(BM_DecodeToPlanes1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(brief_run::iterations(3));

void BM_FfmpegNull1080p(benchmark::State& state) {
  // Built ahead of the loop, so that a first call to clip() encodes outside the timing. Starting
  // the ffmpeg process, by contrast, is timed in each iteration.
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -threads 2 -i '" + clip().string() + "' -f null -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  }
  state.counters["frames_per_s"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegNull1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(brief_run::iterations(3));

void BM_UploadAndDrawFrame1080p(benchmark::State& state) {
  video::ffmpeg::FfmpegOptions options;
  options.audio = false;
  auto player = video::open_video(clip().string(), options).value();
  // Empty until the player has a frame to give, hence the polling below. This one frame then
  // serves all iterations, so the loop does not wait for decoding.
  std::optional<loom::platform::VideoFrame> frame;
  while (!(frame = player->transfer_frame())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto renderer = loom_linux::renderer::GlRenderer::create(
                      loom_linux::testing_gl::shared_devices(),
                      loom_linux::text::make_text_rendering_params(1.8f, 1.0f, 0.5f))
                      .value();
  (void)renderer->resize(1920, 1080);
  loom::scene::Scene scene;
  loom::scene::Surface s;
  s.luma = frame->luma;
  s.chroma = frame->chroma;
  s.bounds = loom_linux::testing_gl::box(0, 0, 1920, 1080);
  s.content_mask = loom::scene::ContentMask::from_bounds(s.bounds);
  scene.insert_primitive(s);
  // The scene is completed once, after its last primitive and before the timing; the loop only
  // draws it and reads it back.
  scene.finish();
  for (auto _ : state) {
    (void)renderer->draw(scene, false);
    (void)renderer->frame_target()->read_pixels();  // waits for the GPU
  }
}
BENCHMARK(BM_UploadAndDrawFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

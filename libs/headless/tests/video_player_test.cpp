/*
 * Tests the video player from the source string to the painted frame: sources are turned into
 * URLs, frames are fitted into a box, and the element opens, plays, pauses and drops its player.
 * PlayerWindow renders a player from its `source` field and answers each open with a scripted
 * engine that records the calls made on it, so tests compare those calls and the colours in the
 * last scene. Time is moved by hand through the test clock. The last two tests use the real opener
 * instead and poll until a frame or a failure appears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/components/video_player/media_source.h"
#include "headless/components/video_player/video_player.h"
#include "headless/components/video_player/video_surface.h"
#include "loom/tests/view_fixture.h"
#include "testing/http_server.h"
#include "testing/temp_dir.h"
#include "theme/theme.h"
#include "video/open_video.h"
#include "video/tests/clips.h"
#include "xlog/xlog.h"

namespace headless::components::video_player {
namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::px;
using loom::window::Window;
using namespace std::chrono_literals;

// The log target under which the tests look for the renderer's records.
constexpr const char* kTarget = "headless::components::video_player::xrenderer";

TEST(MediaSource, SourcesAreTrimmedKeptRefusedOrMadeFileUrls) {
  struct Case {
    const char* source;
    const char* result;  // the URL, or the error's first line
  };
  // Schemes are matched by case, so HTTPS is refused though https passes. An absolute path becomes
  // a file URL with its UTF-8 bytes percent-encoded: a space gives %20 and ü gives %C3%BC. A
  // relative path is refused, as are a drive path and an unknown scheme without slashes, both
  // reported as invalid paths.
  for (auto [source, result] : {
           Case {"  https://example.org/a.mp4 \n", "https://example.org/a.mp4"},
           Case {"http://127.0.0.1/a", "http://127.0.0.1/a"},
           Case {"file:///tmp/a.mp4", "file:///tmp/a.mp4"},
           Case {"/tmp/My Clips/ü.mp4", "file:///tmp/My%20Clips/%C3%BC.mp4"},
           Case {"rtsp://camera/live", "unsupported media scheme: rtsp"},
           Case {"data:video/mp4;base64,AAAA", "unsupported media scheme: data"},
           Case {"HTTPS://example.org/a.mp4", "unsupported media scheme: HTTPS"},
           Case {"C:\\videos\\a.mp4", "invalid file path: C:\\videos\\a.mp4"},
           Case {"my-scheme:thing", "invalid file path: my-scheme:thing"},
           Case {"clips/a.mp4", "invalid file path: clips/a.mp4"},
       }) {
    auto r = normalize_media_source_url(source);
    if (r.ok()) {
      EXPECT_EQ(r.value(), result) << source;
    } else {
      EXPECT_EQ(r.error().message(), result) << source;
      // message() gives the cause alone; the surrounding context is found in the chain.
      EXPECT_NE(r.error().display_chain().find("failed to normalize media source URL"), std::string::npos);
    }
  }
}

TEST(VideoSurfaceFit, ContainScalesByTheSmallerRatioAndCentres) {
  const Bounds<Pixels> box {{px(10), px(20)}, {px(400), px(400)}};
  // The scale is the smaller of 400 / 1920 and 400 / 1080, so the height is 1080 * 400 / 1920 =
  // 225. The 175 left over is split evenly, which moves the top down by 87.5.
  auto b = fit_bounds(ObjectFit::Contain, box, {1920, 1080});
  EXPECT_FLOAT_EQ(b.size.width.value, 400);
  EXPECT_FLOAT_EQ(b.size.height.value, 225);
  EXPECT_FLOAT_EQ(b.origin.x.value, 10);
  EXPECT_FLOAT_EQ(b.origin.y.value, 20 + 87.5f);
  EXPECT_EQ(fit_bounds(ObjectFit::Fill, box, {1920, 1080}), box);
  EXPECT_FLOAT_EQ(fit_bounds(ObjectFit::Cover, box, {1920, 1080}).size.height.value, 400);
  // ScaleDown does not enlarge: 100 x 50 already fits and keeps its size.
  EXPECT_FLOAT_EQ(fit_bounds(ObjectFit::ScaleDown, box, {100, 50}).size.width.value, 100);
  // None keeps the box's own left edge; centring would put it at 10 + 150 = 160.
  EXPECT_FLOAT_EQ(fit_bounds(ObjectFit::None, box, {100, 50}).origin.x.value, 10);
  // A video without width gives an empty result instead of a division by zero.
  EXPECT_FLOAT_EQ(fit_bounds(ObjectFit::Contain, box, {0, 50}).size.width.value, 0);
}

TEST(VideoSurfaceFit, RealSizesSaturateToPixelCounts) {
  // Fractions are cut off. Converting NaN or a value outside the int range directly would be
  // undefined in C++, hence the limits and the 0.
  EXPECT_EQ(saturating_pixels(1920.7), 1920);
  EXPECT_EQ(saturating_pixels(1e20), INT32_MAX);
  EXPECT_EQ(saturating_pixels(-1e20), INT32_MIN);
  EXPECT_EQ(saturating_pixels(std::nan("")), 0);
}

// Two clearly different hues, so that shows() can tell from the painted quads which button is on
// screen.
constexpr color::Hsla kPlayColour {0.1f, 0.5f, 0.5f, 1};
constexpr color::Hsla kPauseColour {0.6f, 0.5f, 0.5f, 1};

button::Button control(const char* name, color::Hsla colour) {
  return std::move(button::Button::make(ElementId::name(xstd::SharedString(std::string(name)))))
      .child(loom::tests::swatch(40, 40, colour).into_element());
}

// A 400 x 400 player on a test window, opening sources through fake
// engines (or FFmpeg when `real` is set).
struct PlayerWindow {
  loom::tests::ViewWindow t;
  std::optional<std::string> source;
  // One script per open, in the order of opening, so its size counts the opens and
  // opened[i]->calls lists what was done to the i-th player.
  std::vector<std::shared_ptr<video::FakeEngineScript>> opened;
  std::uint32_t width { 1920 }, height { 1080 };

  // Sets the theme and the opener before anything is drawn. No frame is drawn here, so a test can
  // set `source` first.
  explicit PlayerWindow(bool real = false) {
    t.cx.update([&](App& app) { app.set_global(theme::Theme {}); });
    if (real) {
      t.cx.platform().set_video_opener([](std::string_view url) { return video::open_video(url); });
    } else {
      t.cx.platform().set_video_opener(
          [this](std::string_view) -> xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> {
            // The size is copied when a source is opened, so changing width or height later does
            // not affect a script already made.
            auto script = std::make_shared<video::FakeEngineScript>();
            script->width = width;
            script->height = height;
            opened.push_back(script);
            return video::open_fake_video(script);
          });
    }
    *t.root = [this](Window&, App&) {
      // Each render makes a new element under the same id. What must survive between renders, such
      // as the open player, cannot live in the element itself.
      auto player = VideoPlayer::make(ElementId::name("clip"));
      player.props.base->base_style->size.width = loom::geometry::Length(px(400));
      player.props.base->base_style->size.height = loom::geometry::Length(px(400));
      player.props.source = source;
      player.props.play_button = control("play", kPlayColour);
      player.props.pause_button = control("pause", kPauseColour);
      return std::move(player).into_element();
    };
  }
  // Asks for a redraw before drawing, since assigning `source` does not notify the window.
  void redraw() {
    t.update([](Window& w, App&) { w.request_redraw(); });
    t.frame();
  }
  // Looks at the last drawn scene, so a change shows up here after a redraw at the earliest.
  bool shows(color::Hsla colour) {
    for (const auto& q : t.platform_window().last_scene().quads())
      if (q.fill.color == colour) return true;
    return false;
  }
  // (200, 200) is the middle of the 400 x 400 player, where the control sits. The redraw at the
  // end brings the outcome of the click into the scene.
  void click_centre() {
    t.press(200, 200);
    t.release(200, 200);
    redraw();
  }
};

TEST(VideoPlayer, TheSameSourceOnEveryRenderOpensOnce) {
  PlayerWindow w;
  w.source = "https://example.org/a.mp4";
  for (int i = 0; i < 3; ++i) w.redraw();
  EXPECT_EQ(w.opened.size(), 1u);
}

TEST(VideoPlayer, ANewSourcePausesAndDropsTheOldPlayerInTheSameLayout) {
  PlayerWindow w;
  // Captures from before the first redraw, so the records of the source change are caught.
  xlog::ScopedCapture capture;
  w.source = "https://example.org/a.mp4";
  w.redraw();
  w.source = "https://example.org/b.mp4";
  // A single redraw must both retire the old player and open the new one.
  w.redraw();
  ASSERT_EQ(w.opened.size(), 2u);
  // The renderer's pause, then the player's own as it goes.
  EXPECT_EQ(w.opened[0]->calls, (std::vector<std::string> {"pause", "pause"}));
  EXPECT_TRUE(capture.contains(kTarget, "video_url=Some(\"https://example.org/a.mp4\")"));
  EXPECT_TRUE(capture.contains(kTarget, "new_video_url=Some(\"https://example.org/b.mp4\")"));
  // No source: the player goes and nothing opens; the placeholder shows.
  w.source.reset();
  w.redraw();
  EXPECT_EQ(w.opened.size(), 2u);
  EXPECT_EQ(w.opened[1]->calls, (std::vector<std::string> {"pause", "pause"}));
  EXPECT_TRUE(w.t.platform_window().last_scene().surfaces().empty());
}

TEST(VideoPlayer, ARefusedSourceLogsItsChainShowsThePlaceholderAndIsTriedAgain) {
  PlayerWindow w;
  xlog::ScopedCapture capture;
  w.source = "rtsp://camera/live";
  w.redraw();
  w.redraw();
  EXPECT_TRUE(capture.contains(kTarget, "error=failed to normalize media source URL: unsupported media scheme: rtsp"));
  int errors = 0;
  for (const auto& r : capture.records())
    if (r.target == kTarget && r.message.starts_with("error=")) ++errors;
  // Two redraws, two errors: a refusal is not remembered, so each render tries the source again
  // and logs again.
  EXPECT_EQ(errors, 2);
  // The placeholder is recognised by its slash-patterned fill.
  bool slash = false;
  for (const auto& q : w.t.platform_window().last_scene().quads())
    slash = slash || q.fill.fill_type == loom::style::FillType::SlashPattern;
  EXPECT_TRUE(slash);
  EXPECT_TRUE(w.shows(kPlayColour));
  w.click_centre();  // nothing to play
}

TEST(VideoPlayer, AWideVideoIsPaintedWithContainFitCentred) {
  PlayerWindow w;
  w.source = "https://example.org/a.mp4";
  w.redraw();
  const auto& surfaces = w.t.platform_window().last_scene().surfaces();
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_FLOAT_EQ(surfaces[0].bounds.size.width.value, 400);
  EXPECT_FLOAT_EQ(surfaces[0].bounds.size.height.value, 225);
  // The box starts at the window's origin, so the top is (400 - 225) / 2 = 87.5.
  EXPECT_FLOAT_EQ(surfaces[0].bounds.origin.y.value, 87.5f);
  EXPECT_EQ(surfaces[0].color_matrix, loom::scene::YuvColorMatrix::Bt709);
}

TEST(VideoPlayer, TheButtonPlaysFromTheStartPausesAndResumes) {
  PlayerWindow w;
  w.source = "https://example.org/a.mp4";
  w.redraw();
  EXPECT_TRUE(w.shows(kPlayColour));
  w.click_centre();
  // The first play seeks to the start. Resuming after a pause must not, or the video would lose
  // its place; the final list therefore ends in a bare "play".
  EXPECT_EQ(w.opened[0]->calls, (std::vector<std::string> {"seek 0", "play"}));
  // Playing: the pause button shows after a move over the box.
  w.t.move_to(200, 200);
  w.redraw();
  EXPECT_TRUE(w.shows(kPauseColour));
  w.click_centre();
  // Capturing starts after the click, so the records checked come from the redraw that follows the
  // pause.
  xlog::ScopedCapture capture;
  w.redraw();
  EXPECT_TRUE(capture.contains(kTarget, "playback_state=Paused"));
  EXPECT_TRUE(capture.contains(kTarget, "is_playing=false"));
  w.click_centre();
  EXPECT_EQ(w.opened[0]->calls, (std::vector<std::string> {"seek 0", "play", "pause", "play"}));
}

TEST(VideoPlayer, WhilePlayingTheControlsHideTwoSecondsAfterTheLastMove) {
  PlayerWindow w;
  w.source = "https://example.org/a.mp4";
  w.redraw();
  w.click_centre();
  EXPECT_FALSE(w.shows(kPauseColour));  // the click's position did not move
  w.t.move_to(100, 100);
  w.redraw();
  EXPECT_TRUE(w.shows(kPauseColour));
  // The second move restarts the two seconds. It comes at 1.5 s, so at 3 s just 1.5 s have passed
  // since it and the button still shows; 0.6 s later it is 2.1 s and the button is gone.
  w.t.cx.advance_clock(1500ms);
  w.t.move_to(110, 100);
  w.t.cx.advance_clock(1500ms);
  w.redraw();
  EXPECT_TRUE(w.shows(kPauseColour));
  w.t.cx.advance_clock(600ms);
  w.redraw();
  EXPECT_FALSE(w.shows(kPauseColour));
  // The play button is absent as well, because the video is still playing.
  EXPECT_FALSE(w.shows(kPlayColour));
}

TEST(VideoPlayer, WhilePausedThePlayButtonAlwaysShows) {
  PlayerWindow w;
  w.source = "https://example.org/a.mp4";
  w.redraw();
  w.t.move_to(100, 100);
  // Longer than the two seconds after which controls hide during playback; while not playing, that
  // limit must not apply.
  w.t.cx.advance_clock(3s);
  w.redraw();
  EXPECT_TRUE(w.shows(kPlayColour));
}

TEST(VideoPlayer, ClosingTheWindowPausesThePlayer) {
  // Held outside the inner scope, because PlayerWindow and its list of scripts are gone when the
  // calls are checked.
  std::shared_ptr<video::FakeEngineScript> script;
  {
    PlayerWindow w;
    w.source = "https://example.org/a.mp4";
    w.redraw();
    // Starts playback first, so that the last call would be "play" if closing did not pause.
    w.click_centre();
    script = w.opened.at(0);
  }
  EXPECT_EQ(script->calls.back(), "pause");
}

TEST(VideoPlayer, AClipMadeByFfmpegPlaysAndPauses) {
  video::tests::use_dummy_audio();
  testing_support::TempDir dir;
  const auto clip = dir / "clip.mp4";
  ASSERT_TRUE(video::tests::make_test_clip(clip, 2.0));
  PlayerWindow w(true);
  w.source = clip.string();
  w.redraw();
  // Decoding runs in real time, so the test redraws until a first frame is in the scene.
  ASSERT_TRUE(video::tests::eventually([&] {
    w.redraw();
    return !w.t.platform_window().last_scene().surfaces().empty();
  }));
  // 300 at a width of 400: the clip is 4:3 and fills the box from side to side.
  EXPECT_FLOAT_EQ(w.t.platform_window().last_scene().surfaces()[0].bounds.size.height.value, 300);
  w.click_centre();
  // Holding the plane keeps its memory from being reused, so a different pointer later really
  // means a new frame, and thus that playback advances.
  std::shared_ptr<const loom::scene::VideoPlane> first = w.t.platform_window().last_scene().surfaces()[0].luma;
  ASSERT_TRUE(video::tests::eventually([&] {
    w.redraw();
    const auto& s = w.t.platform_window().last_scene().surfaces();
    return !s.empty() && s[0].luma != first;
  }));
  w.t.move_to(200, 200);
  w.redraw();
  EXPECT_TRUE(w.shows(kPauseColour));
  w.click_centre();
  EXPECT_TRUE(w.shows(kPlayColour));
}

TEST(VideoPlayer, AMissingClipOrALoopbackNotFoundShowsThePlaceholderOnceItFails) {
  video::tests::use_dummy_audio();
  testing_support::HttpServer server;
  server.route("GET", "/clip.mp4", testing_support::Reply::text("no such clip", 404));
  // Both sources pass the URL step, a missing absolute path and a URL that the local server
  // answers with 404. The failure therefore comes from the engine after opening, and the
  // placeholder has to be waited for.
  for (const std::string& source : {std::string("/nonexistent/clip.mp4"), server.url("/clip.mp4")}) {
    PlayerWindow w(true);
    w.source = source;
    // A fresh capture for each source, so the error logged for the first cannot satisfy the check
    // for the second.
    xlog::ScopedCapture capture;
    ASSERT_TRUE(video::tests::eventually([&] {
      w.redraw();
      for (const auto& q : w.t.platform_window().last_scene().quads())
        if (q.fill.fill_type == loom::style::FillType::SlashPattern) return true;
      return false;
    })) << source;
    EXPECT_TRUE(capture.contains("video::windows::video", "media_engine_error=")) << source;
    EXPECT_TRUE(w.shows(kPlayColour));
  }
}

}  // namespace
}  // namespace headless::components::video_player

/*
 * Tests the player's own logic over the scripted engine, without decoding or threads. A test sets
 * up a script, opens a player on it, then checks the player's answers and the calls the script
 * received. Engine events are tested apart from the player, by calling the notify callback
 * directly on a shared state.
 */
#include "video/engine_video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "video/open_video.h"
#include "xlog/xlog.h"

namespace video {
namespace {

using loom::platform::PlaybackState;
using loom::platform::VideoFrame;
using loom::platform::VideoPlayback;
using loom::platform::color_matrix_type;

TEST(ColorMatrixType, HighDefinitionByWidthOrHeight) {
  struct Case {
    std::uint32_t w, h;
    std::uint8_t type;
  };
  // 1280 x 500 and 800 x 720 each reach just one of the two limits, which is enough for type 1;
  // 1279 x 719 misses both by one and gets 0.
  for (auto [w, h, type] : {Case {1920, 1080, 1}, Case {640, 480, 0}, Case {1280, 500, 1}, Case {800, 720, 1},
                            Case {1279, 719, 0}}) {
    EXPECT_EQ(color_matrix_type(w, h), type) << w << "x" << h;
  }
}

TEST(EngineVideo, StartsStoppedAtFullVolumeWithTheStateMachineOfItsCalls) {
  auto script = std::make_shared<FakeEngineScript>();
  auto player = open_fake_video(script);
  EXPECT_EQ(player->playback_state(), PlaybackState::Stopped);
  EXPECT_EQ(player->volume(), 1.0f);
  EXPECT_FALSE(player->is_looping());
  EXPECT_FALSE(player->is_muted());
  player->play();
  EXPECT_TRUE(player->is_playing());
  player->pause();
  EXPECT_EQ(player->playback_state(), PlaybackState::Paused);
  player->play();
  player->stop();
  EXPECT_EQ(player->playback_state(), PlaybackState::Stopped);
  player->set_loop(true);
  player->set_muted(true);
  player->set_volume(0.25f);
  EXPECT_TRUE(player->is_looping());
  EXPECT_TRUE(player->is_muted());
  EXPECT_EQ(player->volume(), 0.25f);
  // The second "pause" and the "seek 0" both come from stop, which has no engine call of its own.
  // The list starting at "play" also shows that opening a player asks nothing of the engine.
  EXPECT_EQ(script->calls, (std::vector<std::string> {"play", "pause", "play", "pause", "seek 0", "loop true",
                                                      "muted true", "volume 0.25"}));
}

TEST(EngineVideo, BeforeTheMetadataThereIsNoSizeDurationOrFrameAndNoLog) {
  auto script = std::make_shared<FakeEngineScript>();
  script->loads = false;
  auto player = open_fake_video(script);
  xlog::ScopedCapture capture;
  EXPECT_FALSE(player->video_size());
  EXPECT_FALSE(player->duration());
  EXPECT_FALSE(player->transfer_frame());
  EXPECT_TRUE(capture.records().empty());
}

TEST(EngineVideo, AnEndlessOrUnknownDurationIsNoneAndThePlanesAreStillMade) {
  // A duration of zero counts as unknown too, just like infinity and NaN.
  for (double d : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.0}) {
    auto script = std::make_shared<FakeEngineScript>();
    script->duration = d;
    auto player = open_fake_video(script);
    EXPECT_FALSE(player->duration());
    // The metadata is loaded here, so a missing duration must not hide the size or the frame.
    EXPECT_EQ(player->video_size(), (std::pair {640.0, 480.0}));
    EXPECT_TRUE(player->transfer_frame());
  }
}

TEST(EngineVideo, AFrameCarriesItsSizeMatrixAndThePlanesItShows) {
  auto script = std::make_shared<FakeEngineScript>();
  script->width = 1280;
  script->height = 720;
  script->y = 40;
  auto player = open_fake_video(script);
  auto frame = player->transfer_frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 1280u);
  EXPECT_EQ(frame->height, 720u);
  // 1280 x 720 reaches the high definition limits, hence type 1.
  EXPECT_EQ(frame->color_matrix_type, 1);
  const auto* luma = frame->luma.get();
  const auto* chroma = frame->chroma.get();
  ASSERT_TRUE(luma && chroma);
  EXPECT_EQ(luma->bytes.at(0), 40);
  // Half the luma width: (1280 + 1) / 2 is 640 in whole numbers.
  EXPECT_EQ(chroma->width, 640);
  EXPECT_EQ(chroma->format, loom::scene::PlaneFormat::Rg8);
}

TEST(EngineVideo, EngineEventsLogAndAnErrorOrTheEndStops) {
  auto state = std::make_shared<SharedPlaybackState>();
  auto notify = make_engine_notify(state);
  xlog::ScopedCapture capture;
  for (auto event : {EngineEvent::Error, EngineEvent::Ended}) {
    // Set again for each event, since the one before left the state Stopped and would hide an
    // event that does nothing.
    state->state = PlaybackState::Playing;
    // 4 is kMediaErrSrcNotSupported and -2 plays the backend's error number; the log checks below
    // look for both.
    notify(event, 4, -2);
    EXPECT_EQ(state->state, PlaybackState::Stopped);
  }
  // Paused rather than Stopped, so that a wrong stop on LoadedMetadata would show.
  state->state = PlaybackState::Paused;
  notify(EngineEvent::LoadedMetadata, 0, 0);
  EXPECT_EQ(state->state, PlaybackState::Paused);
  EXPECT_TRUE(capture.contains("video::windows::video", "media_engine_error=4"));
  EXPECT_TRUE(capture.contains("video::windows::video", "media_engine_error_code=-2"));
  EXPECT_TRUE(capture.contains("video::windows::video", "media_engine_ended=true"));
  EXPECT_TRUE(capture.contains("video::windows::video", "media_engine_loaded_metadata=true"));
  // 19 is the numeric value of EngineEvent::Ended, so the log carries the number beside the named
  // field.
  EXPECT_TRUE(capture.contains("video::windows::video", "media_engine_event=19"));
}

TEST(EngineVideoDeathTest, APlayerWithoutAnEngineStops) {
  // Construction and play are both inside the statement, so the abort may come from either, as
  // long as its message matches.
  EXPECT_DEATH(
      {
        EngineVideo player(std::make_shared<SharedPlaybackState>(), nullptr);
        player.play();
      },
      "default option value must be present");
}

}  // namespace
}  // namespace video

/*
 * Runs real players on clips that the ffmpeg program makes in a temporary directory, or on
 * loopback servers that serve, redirect, refuse or stall. Loading and playback go on in their own
 * time, so tests poll with `eventually` instead of assuming a moment, and read failures from the
 * captured log. Most start from `loaded`, which waits for a first frame; those for failing sources
 * go through `expect_source_fails`.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "testing/http_server.h"
#include "testing/raw_http_server.h"
#include "testing/temp_dir.h"
#include "video/open_video.h"
#include "video/tests/clips.h"
#include "xlog/xlog.h"

namespace video {
namespace {

using loom::platform::PlaybackState;
using loom::platform::VideoFrame;
using loom::platform::VideoPlayback;
using namespace std::chrono_literals;
using tests::eventually;

constexpr const char* kTarget = "video::windows::video";

class FfmpegVideo : public ::testing::Test {
 protected:
  // Has to come before the test body opens a player, so that clips with sound run on a machine
  // without a sound device.
  void SetUp() override { tests::use_dummy_audio(); }

  std::filesystem::path clip(double seconds, bool sound = true) {
    // The counter gives each clip its own name; ffmpeg runs with -y and would overwrite an earlier
    // clip of the same test.
    auto path = dir / ("clip" + std::to_string(++made) + ".mp4");
    EXPECT_TRUE(tests::make_test_clip(path, seconds, sound));
    return path;
  }

  // Returns a copy of the bytes, because the converter's pool may write a later frame into the
  // same plane once it is released.
  static std::vector<std::uint8_t> luma(const VideoFrame& frame) {
    return frame.luma->bytes;
  }

  testing_support::TempDir dir;
  int made { 0 };
};

// A player that has its first frame.
std::shared_ptr<VideoPlayback> loaded(std::string_view source) {
  // open_video returns before the source has loaded, so a success here says only that the source
  // was accepted.
  auto player = open_video(source).value();
  EXPECT_TRUE(eventually([&] { return player->transfer_frame().has_value(); }));
  return player;
}

TEST(FfmpegInput, OnlyFilesAndHttpReachFfmpeg) {
  struct Case {
    const char* source;
    const char* url;  // empty: refused
    const char* protocols;
  };
  for (auto [source, url, protocols] : {
           // The protocol list of an http source leaves out "file", which is what stops a redirect
           // to a local path. For files, %20 is decoded and the host "localhost" dropped, while
           // another host, another scheme or a relative path is refused.
           Case {"https://example.org/a.mp4", "https://example.org/a.mp4", "http,https,tcp,tls"},
           Case {"http://127.0.0.1:9/a", "http://127.0.0.1:9/a", "http,https,tcp,tls"},
           Case {"file:///tmp/My%20Clips/a.mp4", "file:/tmp/My Clips/a.mp4", "file"},
           Case {"file://localhost/tmp/a.mp4", "file:/tmp/a.mp4", "file"},
           Case {"file:/tmp/a:b.mp4", "file:/tmp/a:b.mp4", "file"},
           Case {"/tmp/a.mp4", "file:/tmp/a.mp4", "file"},
           Case {"file://server/share/a.mp4", "", ""},
           Case {"rtmp://example.org/live", "", ""},
           Case {"concat:/a|/b", "", ""},
           Case {"relative/a.mp4", "", ""},
       }) {
    auto input = ffmpeg::ffmpeg_input(source);
    if (*url == 0) {
      EXPECT_FALSE(input.ok()) << source;
      continue;
    }
    ASSERT_TRUE(input.ok()) << source;
    EXPECT_EQ(input.value().url, url);
    EXPECT_EQ(input.value().protocols, protocols);
  }
}

TEST_F(FfmpegVideo, OpensStoppedWithTheFirstFrameSizeAndDuration) {
  auto player = loaded(clip(1.0).string());
  EXPECT_EQ(player->playback_state(), PlaybackState::Stopped);
  EXPECT_EQ(player->video_size(), (std::pair {320.0, 240.0}));
  ASSERT_TRUE(player->duration());
  EXPECT_NEAR(*player->duration(), 1.0, 0.1);
  auto frame = player->transfer_frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 320u);
  EXPECT_EQ(frame->height, 240u);
  EXPECT_EQ(frame->color_matrix_type, 0);
  EXPECT_EQ(frame->chroma->width, 160);
  // Exact, because a player that was never started has not moved from its initial position.
  EXPECT_EQ(player->current_time(), 0.0);
}

TEST_F(FfmpegVideo, PlaysToTheEndAndStops) {
  xlog::ScopedCapture capture;
  // Opened after the capture, so that log records from loading are covered as well.
  auto player = loaded(clip(0.6).string());
  const auto first = luma(*player->transfer_frame());
  player->play();
  EXPECT_TRUE(player->is_playing());
  bool moved = false;
  ASSERT_TRUE(eventually([&] {
    // Latches once a frame differs from the first; comparing only the last poll would not show
    // movement along the way.
    if (auto f = player->transfer_frame()) moved = moved || luma(*f) != first;
    return player->playback_state() == PlaybackState::Stopped;
  }));
  EXPECT_TRUE(moved);
  EXPECT_FALSE(player->is_playing());
  EXPECT_TRUE(capture.contains(kTarget, "media_engine_ended=true"));
  // The sound went to SDL's dummy device.
  EXPECT_FALSE(capture.contains(kTarget, "audio_"));
  // The last frame stays visible after the end.
  EXPECT_TRUE(player->transfer_frame());
  // Playing again starts over.
  player->play();
  // The state has to be Playing at once, and reach Stopped a second time through a new run to the
  // end.
  EXPECT_TRUE(player->is_playing());
  EXPECT_TRUE(eventually([&] { return player->playback_state() == PlaybackState::Stopped; }));
}

TEST_F(FfmpegVideo, PauseHoldsThePositionAndPlayResumes) {
  auto player = loaded(clip(3.0).string());
  player->play();
  // Waits until the position has clearly moved, so the pause meets a running clock and not one
  // still at zero.
  ASSERT_TRUE(eventually([&] { return player->current_time() > 0.3; }));
  player->pause();
  EXPECT_EQ(player->playback_state(), PlaybackState::Paused);
  const double held = player->current_time();
  std::this_thread::sleep_for(100ms);
  // Exact equality is intended: a clock still running would have gained about 0.1 s during the
  // sleep.
  EXPECT_EQ(player->current_time(), held);
  player->play();
  EXPECT_TRUE(eventually([&] { return player->current_time() > held; }));
}

TEST_F(FfmpegVideo, SeekingWhilePausedShowsTheNewPositionsFrame) {
  // No sound, so the position is not re-anchored to audio samples and can be compared closely
  // after the seek.
  auto player = loaded(clip(2.0, false).string());
  const auto first = luma(*player->transfer_frame());
  player->play();
  // Playing and pausing first puts the player in Paused; a freshly loaded one is Stopped.
  player->pause();
  player->seek(1.0);
  EXPECT_NEAR(player->current_time(), 1.0, 1e-9);
  // Not polled: the frame for the new position must be there as soon as seek returns.
  auto frame = player->transfer_frame();
  ASSERT_TRUE(frame);
  EXPECT_NE(luma(*frame), first);
  player->seek(0.0);
  // Going back to zero must give the same bytes, so no frame from around 1.0 may linger.
  EXPECT_EQ(luma(*player->transfer_frame()), first);
}

TEST_F(FfmpegVideo, FramesComeFromAFewPlanesReusedWhateverTheLength) {
  auto player = loaded(clip(1.5, false).string());
  // Only addresses are collected. Holding the frames themselves would keep their planes out of the
  // pool and force new ones to be made.
  std::set<const void*> planes;
  player->play();
  ASSERT_TRUE(eventually([&] {
    if (auto f = player->transfer_frame()) planes.insert(f->luma.get());
    return player->playback_state() == PlaybackState::Stopped;
  }));
  // 37 frames went by; the pool holds four, and the first planes were black.
  EXPECT_LE(planes.size(), 5u);
  // A single address would mean that each new frame was written over the plane being shown.
  EXPECT_GE(planes.size(), 2u);
}

TEST_F(FfmpegVideo, ALoopingVideoKeepsPlayingPastItsEnd) {
  auto player = loaded(clip(0.4).string());
  player->set_loop(true);
  EXPECT_TRUE(player->is_looping());
  player->play();
  double latest = 0;
  bool wrapped = false;
  ASSERT_TRUE(eventually([&] {
    const double t = player->current_time();
    // A drop of more than 0.1 s between polls counts as the wrap, for example from 0.38 to 0.02; a
    // slight step back from an audio re-anchor does not.
    wrapped = wrapped || t + 0.1 < latest;
    latest = t;
    return wrapped;
  }));
  // Wrapping must not pass through Stopped, which is how a clip without the loop ends.
  EXPECT_TRUE(player->is_playing());
}

TEST_F(FfmpegVideo, VolumeAndMuteAreStoredAndABadVolumeIsLoggedAndStillStored) {
  auto player = loaded(clip(0.4).string());
  xlog::ScopedCapture capture;
  player->set_volume(0.5f);
  player->set_muted(true);
  EXPECT_EQ(player->volume(), 0.5f);
  EXPECT_TRUE(player->is_muted());
  player->set_volume(2.0f);
  EXPECT_EQ(player->volume(), 2.0f);
  EXPECT_TRUE(capture.contains(kTarget, "set_volume_error=volume out of range"));
}

// Sources that never give a frame: each logs an error and stops, and play
// fails with a log, the state unchanged.
void expect_source_fails(std::shared_ptr<VideoPlayback> player, xlog::ScopedCapture& capture) {
  // The failure arrives after opening has succeeded, so it is polled for; the checks below rely on
  // it having happened.
  ASSERT_TRUE(eventually([&] { return player->has_failed(); }));
  EXPECT_TRUE(capture.contains(kTarget, "media_engine_error="));
  EXPECT_FALSE(player->transfer_frame());
  EXPECT_FALSE(player->video_size());
  player->play();
  EXPECT_EQ(player->playback_state(), PlaybackState::Stopped);
  EXPECT_TRUE(capture.contains(kTarget, "play_error="));
}

TEST_F(FfmpegVideo, ACorruptMissingSoundOnlyOrHugeFileFailsWithALog) {
  const auto corrupt = dir / "corrupt.mp4";
  {
    std::ofstream out(corrupt, std::ios::binary);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 65536; ++i) out.put(char(random()));
  }
  const auto sound = dir / "sound.wav";
  ASSERT_TRUE(tests::make_clip(sound, "-f lavfi -i sine=duration=0.3"));
  const auto huge = dir / "huge.mkv";
  ASSERT_TRUE(tests::make_clip(huge, "-f lavfi -i color=size=8200x8200:rate=1:duration=1 -c:v mjpeg -pix_fmt yuvj420p"));
  for (const auto& path : {corrupt, dir / "missing.mp4", sound, huge}) {
    // One capture per file, opened before the player, since the error may be logged from another
    // thread before open_video's result is even looked at.
    xlog::ScopedCapture capture;
    // The four sources all open, even the missing file: open_video refuses by the form of the
    // source, and the content fails later.
    expect_source_fails(open_video(path.string()).value(), capture);
    if (path == huge) {
      EXPECT_TRUE(capture.contains(kTarget, "media_source_error=the video is too large"));
    }
  }
}

TEST_F(FfmpegVideo, AClipCutShortPlaysWhatItHasOrFails) {
  const auto whole = clip(1.0);
  const auto cut = dir / "cut.mp4";
  {
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The temporary stream closes at the end of this statement, so the half file is complete on
    // disk before the player opens it.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  auto player = open_video(cut.string()).value();
  player->play();
  // The clip is written with its index at the front, so the first half may still play. Either
  // outcome ends in Stopped, which is also the state that a failed play leaves.
  EXPECT_TRUE(eventually([&] { return player->playback_state() == PlaybackState::Stopped; }));
}

TEST_F(FfmpegVideo, PlaysFromALoopbackServer) {
  const auto path = clip(0.5);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  testing_support::HttpServer server;
  auto reply = testing_support::Reply::text(bytes);
  reply.content_type = "video/mp4";
  server.route("GET", "/clip.mp4", reply);
  auto player = loaded(server.url("/clip.mp4"));
  EXPECT_EQ(player->video_size(), (std::pair {320.0, 240.0}));
}

TEST_F(FfmpegVideo, ARedirectToALocalFileIsRefused) {
  // A real, playable clip: if the redirect were followed, a frame would arrive and the test would
  // fail.
  const auto path = clip(0.3, false);
  testing_support::HttpServer server;
  server.route("GET", "/clip.mp4", testing_support::Reply::redirect("file://" + path.string()));
  xlog::ScopedCapture capture;
  expect_source_fails(open_video(server.url("/clip.mp4")).value(), capture);
}

TEST_F(FfmpegVideo, ALoopbackNotFoundFailsWithALog) {
  testing_support::HttpServer server;
  server.route("GET", "/clip.mp4", testing_support::Reply::text("no such clip", 404));
  xlog::ScopedCapture capture;
  expect_source_fails(open_video(server.url("/clip.mp4")).value(), capture);
}

TEST_F(FfmpegVideo, AStalledLoopbackSourceFailsAtItsLimitAndADroppedPlayerNeverWaitsForIt) {
  // Holds each connection for 30 s, longer than the 20 s `eventually` waits, so the failure below
  // has to come from the open limit.
  testing_support::RawHttpServer server([](testing_support::RawConnection& c) { c.pause(30s); });
  {
    xlog::ScopedCapture capture;
    ffmpeg::FfmpegOptions options;
    options.open_limit = 300ms;
    expect_source_fails(open_video(server.url("/clip.mp4"), options).value(), capture);
  }
  // The default limits are long; dropping the player ends the open at once.
  auto player = open_video(server.url("/clip.mp4")).value();
  // The first connection belongs to the player above; waiting for another makes sure this player's
  // open is under way when it is dropped.
  ASSERT_TRUE(eventually([&] { return server.connections() > 1; }));
  player.reset();
}

}  // namespace
}  // namespace video

// Playing files to their end through SDL's dummy driver (which consumes
// sound in real time, unheard), several at once from several threads, and
// the failures: no audio driver, a file that is not there or no audio.
// The clips are tens of milliseconds long: a play lasts that long.

#include "xaudio/play_file.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "testing/audio_clip.h"
#include "testing/temp_dir.h"
#include "xaudio/output.h"
#include "xaudio/audio_subsystem.h"

namespace xaudio {
namespace {

using testing_support::ClipFormat;
using testing_support::TempDir;
using testing_support::tone_clip;

struct AudioDriver {
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

std::filesystem::path clip_file(const TempDir& dir, const std::string& name, ClipFormat format) {
  const auto path = dir / name;
  std::ofstream(path, std::ios::binary) << tone_clip(format, std::chrono::milliseconds(30));
  return path;
}

TEST(PlayFile, PlaysWavAndMp3ToTheEndAndLeavesTheSubsystemAsFound) {
  AudioDriver driver("dummy");
  TempDir dir;
  for (auto format : { ClipFormat::Wav, ClipFormat::Mp3 }) {
    auto played = play_file(clip_file(dir, "clip", format));
    EXPECT_TRUE(played.ok()) << played.error().display();
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Many threads start sound at once: the subsystem count and the device
// table stay whole. SDL's dummy driver opens one output device at a time,
// so the others are refused cleanly (real drivers open one each).
TEST(PlayFile, ManyThreadsAtOnceShareTheSubsystemSafely) {
  AudioDriver driver("dummy");
  TempDir dir;
  const auto path = clip_file(dir, "clip", ClipFormat::Mp3);
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        auto played = play_file(path);
        if (!played) results[i] = played.error().display();
      }
      release_thread_state();
    });
  for (auto& t : threads) t.join();
  for (const auto& result : results)
    EXPECT_TRUE(result.empty() || result == "no audio output device could be opened: Audio device already open") << result;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // One at a time, every thread plays.
  for (int i = 0; i < 2; ++i) {
    std::string result = "unset";
    std::thread([&] {
      auto played = play_file(path);
      result = played ? "" : played.error().display();
      release_thread_state();
    }).join();
    EXPECT_EQ(result, "");
  }
}

// A 16-bit PCM WAV whose header says what the test wants, with a short
// ramp of samples behind it.
std::string wav_with_header(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames) {
  std::string out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  const std::uint32_t data = frames * channels * 2;
  out += "RIFF";
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out += "data";
  u32(data);
  for (std::uint32_t i = 0; i < frames * channels; ++i) u16(static_cast<std::uint16_t>((i * 97) & 0x3fff));
  return out;
}

// Plays with a stop that a guard sets after a few seconds, so that a file
// played in full (which these would be for hours) cannot hang the test.
xstd::Result<void> play_guarded(const std::filesystem::path& path) {
  std::atomic<bool> stop { false };
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::thread guard([&] {
    std::unique_lock lock(mutex);
    if (!done_cv.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) stop = true;
  });
  auto played = play_file(path, &stop);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_cv.notify_one();
  guard.join();
  if (played && stop) return xstd::error("stopped by the guard");
  return played;
}

// The header's rate and channel count are the server's to say: one that
// would blow a chunk up into hundreds of megabytes of converted sound, or
// that SDL cannot convert, is refused before anything is converted.
TEST(PlayFile, AHeaderWithARateOrChannelsBeyondConversionIsRefused) {
  AudioDriver driver("dummy");
  TempDir dir;
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    const char* error;
  };
  const Case cases[] = {
    { 8, 1, "audio could not be converted: unsupported sample rate of 8 Hz" },
    { 100000000, 1, "audio could not be converted: unsupported sample rate of 100000000 Hz" },
    { 24000, 257, "audio could not be converted: unsupported number of channels 257" },
  };
  for (const Case& c : cases) {
    const auto path = dir / "header";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wav_with_header(c.rate, c.channels, 4096);
    auto played = play_guarded(path);
    ASSERT_FALSE(played.ok()) << c.rate << " Hz, " << c.channels << " channels";
    EXPECT_EQ(played.error().display(), c.error);
  }
  // The lowest and highest rates taken still play.
  for (std::uint32_t rate : { 1000u, 768000u }) {
    const auto path = dir / "edge";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wav_with_header(rate, 2, rate / 50);
    auto played = play_guarded(path);
    EXPECT_TRUE(played.ok()) << rate << " Hz: " << played.error().display();
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(PlayFile, EachFailureNamesItsCause) {
  TempDir dir;
  {
    AudioDriver driver("no-such-driver");
    auto played = play_file(clip_file(dir, "clip", ClipFormat::Wav));
    ASSERT_FALSE(played.ok());
    EXPECT_EQ(played.error().display().rfind("audio output is unavailable: ", 0), 0u) << played.error().display();
  }
  AudioDriver driver("dummy");
  auto missing = play_file(dir / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "failed to open audio file: No such file or directory");
  std::ofstream(dir / "text", std::ios::binary) << "plain words, no sound here at all";
  auto text = play_file(dir / "text");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().display().rfind("unsupported or invalid audio: ", 0), 0u) << text.error().display();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// A stop set while the sound plays ends the wait with the rest of the
// sound still queued (played to its end, nothing would be left).
TEST(PlaybackQueue, AStopEndsThePlayWithTheRestDropped) {
  AudioDriver driver("dummy");
  TempDir dir;
  const auto path = dir / "long";
  std::ofstream(path, std::ios::binary) << tone_clip(ClipFormat::Wav, std::chrono::milliseconds(3000));
  {
    auto stream = OutputStream::open_default();
    ASSERT_TRUE(stream.ok()) << stream.error().display();
    {
      PlaybackQueue queue(*stream);
      auto decoder = Decoder::open(path);
      ASSERT_TRUE(decoder.ok());
      queue.append(std::move(decoder).value());
      std::atomic<bool> stop { false };
      xstd::Result<void> played = xstd::error("not played");
      std::thread player([&] { played = queue.sleep_until_end(&stop); });
      while (SDL_GetQueuedAudioSize(stream->device()) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stop = true;
      player.join();
      EXPECT_TRUE(played.ok());
      EXPECT_GT(SDL_GetQueuedAudioSize(stream->device()), 0u);
    }
    // The queue takes what it left with it.
    EXPECT_EQ(SDL_GetQueuedAudioSize(stream->device()), 0u);
  }
  // A stop set before anything plays returns at once.
  std::atomic<bool> stopped { true };
  EXPECT_TRUE(play_file(path, &stopped).ok());
}

TEST(PlaybackQueue, PlaysSeveralSourcesInTurnAtAnotherVolumeAndSpeed) {
  AudioDriver driver("dummy");
  TempDir dir;
  auto stream = OutputStream::open_default();
  ASSERT_TRUE(stream.ok()) << stream.error().display();
  EXPECT_GT(stream->rate(), 0);
  EXPECT_GT(stream->channels(), 0);
  {
    PlaybackQueue queue(*stream);
    queue.set_volume(0.5f);
    queue.set_speed(2.0f);
    for (auto format : { ClipFormat::Wav, ClipFormat::Mp3 }) {
      auto decoder = Decoder::open(clip_file(dir, format == ClipFormat::Wav ? "a" : "b", format));
      ASSERT_TRUE(decoder.ok());
      queue.append(std::move(decoder).value());
    }
    EXPECT_TRUE(queue.sleep_until_end().ok());
    EXPECT_EQ(SDL_GetQueuedAudioSize(stream->device()), 0u);
  }
}

}  // namespace
}  // namespace xaudio

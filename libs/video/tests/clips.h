#pragma once
// Clips made for a test by the ffmpeg program from its test sources, and a
// wait for what a decode thread does in its own time.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace video::tests {

// Runs ffmpeg with `arguments` writing `out`; false when it failed.
inline bool make_clip(const std::filesystem::path& out, const std::string& arguments) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// A 320 x 240 test pattern at 25 frames a second with a sine tone.
inline bool make_test_clip(const std::filesystem::path& out, double seconds, bool sound = true) {
  const std::string d = std::to_string(seconds);
  std::string args = "-f lavfi -i testsrc=size=320x240:rate=25:duration=" + d;
  if (sound) args += " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d + " -c:a aac";
  args += " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -movflags +faststart";
  return make_clip(out, args);
}

// Polls `done` until it holds or `limit` passes; the result of the last poll.
template <class F>
bool eventually(F&& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// SDL's dummy audio driver: the sound is consumed in real time, unheard.
inline void use_dummy_audio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

}  // namespace video::tests

#pragma once
// Short real audio made for a test: a sine tone written by libsndfile as
// WAV (16-bit PCM) or MP3 (through LAME). Keep clips to tens of
// milliseconds: a player that plays them to the end takes that long.
//
//   std::string mp3 = tone_clip(ClipFormat::Mp3, std::chrono::milliseconds(30));
//   server.answer("POST", "/v1/audio/speech", Reply { 200, {}, "audio/mpeg", mp3 });

#include <chrono>
#include <string>

namespace testing_support {

enum class ClipFormat { Wav, Mp3 };

// The clip's bytes, mono at 24 kHz; fails the test (and gives "") when it
// cannot be made.
std::string tone_clip(ClipFormat format, std::chrono::milliseconds length);

}  // namespace testing_support

/*
 * Writes a 440 Hz tone through libsndfile to a file in a temporary directory, then reads that file
 * back as the clip's bytes.
 */
#include "testing/audio_clip.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "testing/temp_dir.h"

namespace testing_support {

std::string tone_clip(ClipFormat format, std::chrono::milliseconds length) {
  constexpr int kRate = 24000;
  TempDir dir;
  const std::filesystem::path path = dir / "clip";
  SF_INFO info {};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format == ClipFormat::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    ADD_FAILURE() << "cannot write a clip: " << sf_strerror(nullptr);
    return {};
  }
  // Each millisecond takes 24 samples: 30 ms gives 24000 * 30 / 1000 = 720. Multiplying before
  // dividing keeps clips shorter than a second from coming out empty.
  std::vector<float> samples(static_cast<std::size_t>(kRate * length.count() / 1000));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / kRate);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closing writes out what the library still holds, so it must come before the file is read back.
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support

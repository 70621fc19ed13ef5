#pragma once
// Decoder: an audio file read as interleaved float samples. The format is
// recognised from the file's content, never from its name (WAV, FLAC, Ogg,
// MP3 and the other formats libsndfile reads).
//
//   Decoder decoder = TRY(Decoder::open(path));
//   std::vector<float> buffer(1024 * decoder.channels());
//   while (std::size_t frames = TRY(decoder.read(buffer))) play(buffer, frames);

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

#include "xstd/result.h"

struct sf_private_tag;

namespace xaudio {

class Decoder {
 public:
  // "failed to open audio file: <reason>" when the file cannot be read;
  // "unsupported or invalid audio: <reason>" when its content is no audio.
  static xstd::Result<Decoder> open(const std::filesystem::path& path);

  int rate() const { return m_rate; }
  int channels() const { return m_channels; }

  // Fills `out` with whole frames; the number of frames read, 0 at the end,
  // or "audio could not be decoded: <reason>".
  xstd::Result<std::size_t> read(std::span<float> out);

 private:
  struct Close {
    void operator()(sf_private_tag* file) const;
  };

  Decoder(std::unique_ptr<sf_private_tag, Close> file, int rate, int channels)
      : m_file(std::move(file)), m_rate(rate), m_channels(channels) {}

  std::unique_ptr<sf_private_tag, Close> m_file;
  int m_rate { 0 };
  int m_channels { 0 };
};

}  // namespace xaudio

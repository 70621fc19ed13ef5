#pragma once
// Sound output on the system's devices: an OutputStream holds one open
// output device; a PlaybackQueue plays decoded sources on it, one after the
// other, at its volume and speed, and blocks its caller until the last has
// played to its end. Close the queue before its stream.
//
//   OutputStream stream = TRY(OutputStream::open_default());
//   PlaybackQueue queue(stream);           // volume 1.0, speed 1.0
//   queue.append(TRY(Decoder::open(path)));
//   TRY(queue.sleep_until_end());          // blocks for the length of the sound

#include <atomic>
#include <cstdint>
#include <vector>

#include "xaudio/decoder.h"
#include "xaudio/audio_subsystem.h"
#include "xstd/result.h"

namespace xaudio {

class OutputStream {
 public:
  // The system's default output device; when it does not open, every output
  // device in turn, each first in its own preferred configuration and then
  // in any it supports. When none opens: "no audio output device could be
  // opened: " and the default device's error.
  static xstd::Result<OutputStream> open_default();

  OutputStream(OutputStream&& other) noexcept;
  OutputStream& operator=(OutputStream&&) = delete;
  OutputStream(const OutputStream&) = delete;
  ~OutputStream();

  std::uint32_t device() const { return m_device; }
  // What the device plays: interleaved float samples at this rate.
  int rate() const { return m_rate; }
  int channels() const { return m_channels; }
  // Sample frames in one device buffer.
  int buffer_frames() const { return m_buffer_frames; }

 private:
  OutputStream(AudioSubsystem audio, std::uint32_t device, int rate, int channels, int buffer_frames)
      : m_audio(std::move(audio)), m_device(device), m_rate(rate), m_channels(channels), m_buffer_frames(buffer_frames) {}

  AudioSubsystem m_audio;
  std::uint32_t m_device { 0 };
  int m_rate { 0 };
  int m_channels { 0 };
  int m_buffer_frames { 0 };
};

class PlaybackQueue {
 public:
  explicit PlaybackQueue(OutputStream& stream) : m_stream(&stream) {}
  PlaybackQueue(const PlaybackQueue&) = delete;
  PlaybackQueue& operator=(const PlaybackQueue&) = delete;
  // Drops whatever is still queued on the device.
  ~PlaybackQueue();

  // Gain applied to every sample (1.0 leaves it as decoded).
  void set_volume(float volume) { m_volume = volume; }
  // Playback rate over the source's own (1.0 plays it as recorded).
  void set_speed(float speed) { m_speed = speed; }
  void append(Decoder decoder) { m_sources.push_back(std::move(decoder)); }

  // Decodes and plays every appended source in order, on the calling thread,
  // and returns once the device has played the last sample. When `stop`
  // turns true the rest is dropped and it returns at once. A source that
  // fails to decode ends it with that error.
  xstd::Result<void> sleep_until_end(const std::atomic<bool>* stop = nullptr);

 private:
  xstd::Result<void> play(Decoder& source, const std::atomic<bool>* stop);

  OutputStream* m_stream;
  std::vector<Decoder> m_sources;
  float m_volume { 1.0f };
  float m_speed { 1.0f };
};

}  // namespace xaudio

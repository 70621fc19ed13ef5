#pragma once
// AudioOutput: a video's sound through an output device that pulls its
// samples (xaudio::PulledOutput). The decode thread pushes decoded frames
// (resampled to interleaved float, at most stereo) into a bounded ring; the
// device's fill plays them at the set volume and re-anchors the media clock
// to what it played. Without an audio device the
// video plays silent on the steady clock.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "xaudio/pulled_output.h"

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

namespace video::ffmpeg {

class MediaClock;

class AudioOutput {
 public:
  // None when the device or the resampler cannot be opened (logged).
  static std::unique_ptr<AudioOutput> open(const AVCodecContext& codec, MediaClock& clock);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Queues a frame that starts at `pts` seconds, waiting for room; false
  // when `interrupted` turned true while waiting (the rest is dropped).
  bool push(const AVFrame& frame, double pts, const std::function<bool()>& interrupted);
  // Drops everything queued (after a seek).
  void clear();
  void set_paused(bool paused);
  void set_volume(float volume);
  void set_muted(bool muted);

 private:
  AudioOutput(MediaClock& clock) : m_clock(clock) {}
  void fill(float* out, std::size_t count);

  MediaClock& m_clock;
  std::unique_ptr<xaudio::PulledOutput> m_device;
  SwrContext* m_swr { nullptr };
  int m_rate { 0 };
  int m_channels { 0 };

  std::mutex m_mutex;
  std::condition_variable m_room;
  std::vector<float> m_ring;  // capacity fixed at open
  std::size_t m_head { 0 };
  std::size_t m_size { 0 };
  double m_end_pts { 0.0 };  // position just after the last queued sample
  float m_volume { 1.0f };
  bool m_muted { false };
  std::vector<float> m_scratch;
};

}  // namespace video::ffmpeg

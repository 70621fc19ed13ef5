/*
 * Queues decoded sound in a ring buffer, plays it through a device that pulls samples, and steers
 * the media clock by what was pulled. push() converts a frame to interleaved floats and waits
 * while the ring is full; the device calls fill(), which drains the ring, wakes push() and syncs
 * the clock. m_end_pts is the media time just after the last queued sample, and fill() derives the
 * played time from it and the queue's length.
 */
#include "video/ffmpeg/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "video/ffmpeg/av_library.h"

#include "video/ffmpeg/media_clock.h"
#include "xaudio/pulled_output.h"
#include "xlog/xlog.h"

namespace video::ffmpeg {

namespace {
constexpr const char* kAudioTarget = "video::windows::video";
// Half a second of queued sound: enough to ride over the video's waits,
// little enough that memory stays flat.
constexpr double kRingSeconds = 0.5;
}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::open(const AVCodecContext& codec, MediaClock& clock) {
  if (codec.sample_rate <= 0 || codec.ch_layout.nb_channels <= 0) return nullptr;
  std::unique_ptr<AudioOutput> out(new AudioOutput(clock));
  out->m_rate = codec.sample_rate;
  // Mono stays mono and anything wider is mixed down to stereo: six channels become two.
  out->m_channels = std::min(codec.ch_layout.nb_channels, 2);

  AVChannelLayout out_layout;
  av().av_channel_layout_default(&out_layout, out->m_channels);
  int r = av().swr_alloc_set_opts2(&out->m_swr, &out_layout, AV_SAMPLE_FMT_FLT, out->m_rate, const_cast<AVChannelLayout*>(&codec.ch_layout),
                              codec.sample_fmt, codec.sample_rate, 0, nullptr);
  av().av_channel_layout_uninit(&out_layout);
  if (r < 0 || av().swr_init(out->m_swr) < 0) {
    XLOG_ERROR(kAudioTarget, "audio_resampler_error={}", r);
    return nullptr;
  }

  // The raw pointer holds because the object stays at one heap address and its destructor closes
  // the device first.
  auto fill = [self = out.get()](float* samples, std::size_t count) { self->fill(samples, count); };
  auto device = xaudio::PulledOutput::open(out->m_rate, out->m_channels, std::move(fill));
  if (!device) {
    XLOG_ERROR(kAudioTarget, "audio_device_error={}", device.error().message());
    return nullptr;
  }
  out->m_device = std::move(device).value();
  // Whole sample frames are counted before multiplying by the channels: 48000 Hz stereo gives
  // 24000 x 2 = 48000 floats.
  out->m_ring.assign(std::size_t(double(out->m_rate) * kRingSeconds) * std::size_t(out->m_channels), 0.0f);
  return out;
}

AudioOutput::~AudioOutput() {
  // Closing waits for a running fill, so nothing touches the ring after.
  m_device.reset();
  av().swr_free(&m_swr);
}

void AudioOutput::fill(float* out, std::size_t count) {
  std::size_t taken = 0;
  double played_to = 0;
  bool whole = false;
  {
    std::lock_guard lock(m_mutex);
    const float gain = m_muted ? 0.0f : m_volume;
    taken = std::min(count, m_size);
    for (std::size_t i = 0; i < taken; ++i) out[i] = m_ring[(m_head + i) % m_ring.size()] * gain;
    m_head = (m_head + taken) % m_ring.size();
    m_size -= taken;
    // Steps back from the end of the queue by what is still in it: with an end of 10.0 s, 48000 Hz
    // stereo and 9600 floats left, 4800 sample frames remain, so the result is 9.9 s.
    played_to = m_end_pts - double(m_size / std::size_t(m_channels)) / m_rate;
    whole = taken == count;
  }
  std::fill(out + taken, out + count, 0.0f);
  m_room.notify_all();
  // NOTE: an underrun leaves the clock on its steady run, so video keeps
  // moving when the sound ends before it.
  if (whole) m_clock.sync_to_audio(played_to);
}

bool AudioOutput::push(const AVFrame& frame, double pts, const std::function<bool()>& interrupted) {
  const int capacity = av().swr_get_out_samples(m_swr, frame.nb_samples);
  if (capacity <= 0) return true;
  m_scratch.resize(std::size_t(capacity) * std::size_t(m_channels));
  auto* out = reinterpret_cast<std::uint8_t*>(m_scratch.data());
  const int made = av().swr_convert(m_swr, &out, capacity, const_cast<const std::uint8_t**>(frame.extended_data),
                               frame.nb_samples);
  if (made <= 0) return true;
  const std::size_t total = std::size_t(made) * std::size_t(m_channels);
  std::size_t done = 0;
  std::unique_lock lock(m_mutex);
  // An empty ring restarts the timeline at this frame's time. Otherwise the end only grows by the
  // length of the queued sound and pts is not used.
  if (m_size == 0) m_end_pts = pts;
  while (done < total) {
    if (m_size == m_ring.size()) {
      // interrupted() is called without the lock, so fill() is not held up by it. The wait is
      // limited to 20 ms so that the question is asked again even if the device has stopped
      // pulling.
      lock.unlock();
      if (interrupted()) return false;
      lock.lock();
      m_room.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_size < m_ring.size(); });
      continue;
    }
    const std::size_t n = std::min(total - done, m_ring.size() - m_size);
    for (std::size_t i = 0; i < n; ++i) m_ring[(m_head + m_size + i) % m_ring.size()] = m_scratch[done + i];
    m_size += n;
    done += n;
    m_end_pts += double(n / std::size_t(m_channels)) / m_rate;
  }
  return true;
}

void AudioOutput::clear() {
  std::lock_guard lock(m_mutex);
  m_head = m_size = 0;
  // Initialising the resampler again drops the samples it still buffers, so old sound does not run
  // into what is pushed next.
  av().swr_init(m_swr);
}

void AudioOutput::set_paused(bool paused) { m_device->set_paused(paused); }

void AudioOutput::set_volume(float volume) {
  std::lock_guard lock(m_mutex);
  m_volume = volume;
}

void AudioOutput::set_muted(bool muted) {
  std::lock_guard lock(m_mutex);
  m_muted = muted;
}

}  // namespace video::ffmpeg

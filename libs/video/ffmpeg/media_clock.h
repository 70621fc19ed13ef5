#pragma once
// MediaClock: the playback position that frames are paced against. It runs
// on the steady clock from an anchor while playing and stands still while
// paused; the audio output re-anchors it to the samples actually played, so
// video follows the audio clock when there is sound. Thread-safe.

#include <chrono>
#include <mutex>

namespace video::ffmpeg {

class MediaClock {
 public:
  using Clock = std::chrono::steady_clock;

  double now() const;
  void set(double position);
  void start();
  void pause();
  bool running() const;
  // The audio played up to `position` just now (ignored while paused).
  void sync_to_audio(double position);

 private:
  double now_locked(Clock::time_point at) const;

  mutable std::mutex m_mutex;
  double m_anchor_position { 0.0 };
  Clock::time_point m_anchor_time { Clock::now() };
  bool m_running { false };
};

}  // namespace video::ffmpeg

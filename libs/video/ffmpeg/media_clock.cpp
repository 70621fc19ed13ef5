/*
 * Derives the media position from an anchor, a position paired with the steady-clock time at which
 * it held, so nothing has to tick. Starting, setting and syncing to the sound move the anchor, and
 * pausing freezes the position reached. One mutex keeps both halves of the anchor consistent
 * between threads.
 */
#include "video/ffmpeg/media_clock.h"

namespace video::ffmpeg {

double MediaClock::now_locked(Clock::time_point at) const {
  // Anchored at 10.0 and read 0.5 s later, a running clock gives 10.5, a paused one 10.0.
  if (!m_running) return m_anchor_position;
  return m_anchor_position + std::chrono::duration<double>(at - m_anchor_time).count();
}

double MediaClock::now() const {
  std::lock_guard lock(m_mutex);
  return now_locked(Clock::now());
}

void MediaClock::set(double position) {
  std::lock_guard lock(m_mutex);
  m_anchor_position = position;
  m_anchor_time = Clock::now();
}

void MediaClock::start() {
  std::lock_guard lock(m_mutex);
  // Moving the anchor time of a running clock would lose the time played since.
  if (m_running) return;
  m_anchor_time = Clock::now();
  m_running = true;
}

void MediaClock::pause() {
  std::lock_guard lock(m_mutex);
  if (!m_running) return;
  m_anchor_position = now_locked(Clock::now());
  m_running = false;
}

bool MediaClock::running() const {
  std::lock_guard lock(m_mutex);
  return m_running;
}

void MediaClock::sync_to_audio(double position) {
  std::lock_guard lock(m_mutex);
  // A late report from the sound device must not move a paused clock.
  if (!m_running) return;
  m_anchor_position = position;
  m_anchor_time = Clock::now();
}

}  // namespace video::ffmpeg

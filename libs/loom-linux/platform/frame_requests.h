#pragma once
// FrameRequests: where windows ask for frames and the VSync thread waits
// for them. A window asks on the main thread when it has something new to
// show; the thread sleeps until the first ask, queues at most one frame
// event per refresh, and the main thread's frame tick takes the windows
// that asked. With nothing asked the thread sleeps without a timeout, so
// an idle program does not wake. The thread's timed pauses wait here too,
// so that one stop ends every wait.
//
// An ask with nothing to pace (no frame event queued, none asked, the last
// one at least a refresh ago) is answered by the asking thread itself: it
// queues the frame event at once, and the VSync thread is not woken. A
// caret's blink thus wakes the main thread only; frames asked for sooner
// (an animation's) wait for the thread, which keeps them one a refresh.
//
//   if (requests.ask(window_id)) push_frame_tick();   // main thread
//   while (requests.wait_for_ask()) { ... queue a frame event ... }
//   for (auto id : requests.take()) { ... paint id ... }   // main thread

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace loom_linux::platform {

class FrameRequests {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameRequests(std::function<Clock::time_point()> now = &Clock::now) : m_now(std::move(now)) {}

  // The window wants one frame at the next refresh; asking again before
  // it came changes nothing. True when the caller is to queue the frame
  // event now (see above; then it counts as queued): only while a thread
  // paces (start with an interval).
  [[nodiscard]] bool ask(std::uint32_t window);
  // The same, always through the thread: its pass checks the device first.
  void ask_paced(std::uint32_t window);
  // Blocks until a window asked and no frame event waits in the queue;
  // false once stopped.
  bool wait_for_ask();
  // A pause of the thread; false once stopped (at once when already).
  bool sleep(std::chrono::nanoseconds duration);
  // The thread queues a frame event now; while one is queued, wait_for_ask
  // waits for it to be taken.
  void tick_queued();
  // The event could not be queued after all: the asks wait for the thread.
  void tick_refused();
  // When the last frame event was queued, by either side.
  std::optional<Clock::time_point> last_tick();
  // At the frame event: the windows that asked, in the order they asked,
  // and the next event may be queued.
  std::vector<std::uint32_t> take();
  void stop();
  bool stopped();
  // A new run of the loop: clears the stop of an earlier one. With an
  // interval, a thread paces and asks with nothing to pace are answered
  // at once.
  void start(std::optional<std::chrono::nanoseconds> interval = std::nullopt);

 private:
  // Adds the window; whether it was not asked for yet. Lock held.
  bool add(std::uint32_t window);

  std::function<Clock::time_point()> m_now;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<std::uint32_t> m_asked;
  bool m_tick_queued { false };
  bool m_stopped { false };
  std::optional<std::chrono::nanoseconds> m_interval;
  std::optional<Clock::time_point> m_last_tick;
};

}  // namespace loom_linux::platform

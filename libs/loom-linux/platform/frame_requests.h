#pragma once
// FrameRequests: where windows ask for frames and the VSync thread waits
// for them. A window asks on the main thread when it has something new to
// show; the thread sleeps until the first ask, queues at most one frame
// event per refresh, and the main thread's frame tick takes the windows
// that asked. With nothing asked the thread sleeps without a timeout, so
// an idle program does not wake. The thread's timed pauses wait here too,
// so that one stop ends every wait.
//
//   requests.ask(window_id);                 // main thread
//   while (requests.wait_for_ask()) { ... queue a frame event ... }
//   for (auto id : requests.take()) { ... paint id ... }   // main thread

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace loom_linux::platform {

class FrameRequests {
 public:
  // The window wants one frame at the next refresh; asking again before
  // it came changes nothing.
  void ask(std::uint32_t window);
  // Blocks until a window asked and no frame event waits in the queue;
  // false once stopped.
  bool wait_for_ask();
  // A pause of the thread; false once stopped (at once when already).
  bool sleep(std::chrono::nanoseconds duration);
  // Whether a frame event is in the queue; while one is, wait_for_ask
  // waits for it to be taken.
  void set_tick_queued(bool queued);
  // At the frame event: the windows that asked, in the order they asked,
  // and the next event may be queued.
  std::vector<std::uint32_t> take();
  void stop();
  bool stopped();
  // A new run of the loop: clears the stop of an earlier one.
  void start();

 private:
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<std::uint32_t> m_asked;
  bool m_tick_queued { false };
  bool m_stopped { false };
};

}  // namespace loom_linux::platform

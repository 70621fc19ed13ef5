#pragma once
// VSyncThread: runs the VSyncProvider on the thread "VSyncProvider" against
// the SDL platform: it waits on the platform's frame requests, paints are
// one frame event at a time on SDL's queue, and every GL step goes to the
// main thread as a sent message.

#include <chrono>
#include <memory>
#include <thread>

namespace loom_linux::platform {

class SdlPlatform;

class VSyncThread {
 public:
  VSyncThread(SdlPlatform& platform, std::chrono::nanoseconds interval);
  // stop() first when the main thread may be waited for.
  ~VSyncThread();

  // Ends the waits; the thread stops at its next step.
  void stop();

  // The refresh interval of the first display (else the default).
  static std::chrono::nanoseconds display_interval();

 private:
  class Ports;
  std::unique_ptr<Ports> m_ports;
  std::thread m_thread;
};

}  // namespace loom_linux::platform

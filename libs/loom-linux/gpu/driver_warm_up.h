#pragma once
// DriverWarmUp: loads the GL driver on a thread of its own while the
// program sets itself up. Loading it is most of a start on a software
// driver (llvmpipe links a compiler library of over 100 MB, whose loading
// alone takes a large part of a second), and nothing before the first
// window needs it. The thread initialises a surfaceless EGL display, which
// loads the driver the windows' context loads too, so that the first window
// finds the driver in place; the display stays for the process. `then`,
// if given, runs on the thread once the driver is loaded (the platform
// compiles the first frame's shaders there). Where EGL offers no
// surfaceless platform it does nothing.
//
//   auto warm_up = std::make_unique<gpu::DriverWarmUp>(then);  // as the process starts
//   ... set-up, the first window ...
//   warm_up.reset();                                           // waits for the thread

#include <functional>
#include <memory>
#include <thread>

namespace loom_linux::gpu {

class DriverWarmUp {
 public:
  // Starts the thread.
  explicit DriverWarmUp(std::function<void()> then = {});
  // Waits for the thread.
  ~DriverWarmUp();
  DriverWarmUp(const DriverWarmUp&) = delete;
  DriverWarmUp& operator=(const DriverWarmUp&) = delete;

  // Whether the driver was loaded (waits for the thread).
  bool loaded();

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace loom_linux::gpu

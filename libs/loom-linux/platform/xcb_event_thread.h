#pragma once
// XcbEventThread: reads the events of an X connection of its own on a
// thread of its own, until it is destroyed (which stops the thread, then
// closes the connection).
//
//   auto thread = TRY(XcbEventThread::start(connection, [](const xcb_generic_event_t& event) { ... }));
//   thread->catch_up();   // every event sent before now has been handled

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "xstd/result.h"

namespace loom_linux::platform {

class XcbEventThread {
 public:
  using Handler = std::function<void(const xcb_generic_event_t&)>;
  // Takes the connection, also when it fails; `handle` runs on the thread.
  static xstd::Result<std::unique_ptr<XcbEventThread>> start(xcb_connection_t* connection, Handler handle);
  ~XcbEventThread();
  XcbEventThread(const XcbEventThread&) = delete;
  XcbEventThread& operator=(const XcbEventThread&) = delete;

  // Returns once every event the server sent before the call has been
  // handled: those not yet read are read and handled on the caller's thread
  // (one round trip), and one the thread is handling is waited for.
  void catch_up();

 private:
  XcbEventThread(xcb_connection_t* connection, int stop_fd, Handler handle);
  void run();
  // Handles the events xcb has read; under m_handling.
  void handle_queued(xcb_generic_event_t* first);

  xcb_connection_t* m_connection;
  int m_stop_fd;
  Handler m_handle;
  // Held while events are handled, so that they are handled in order.
  std::mutex m_handling;
  std::thread m_thread;
};

}  // namespace loom_linux::platform

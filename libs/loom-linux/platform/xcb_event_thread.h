#pragma once
// XcbEventThread: reads the events of an X connection of its own on a
// thread of its own, until it is destroyed (which stops the thread, then
// closes the connection).
//
//   auto thread = TRY(XcbEventThread::start(connection, [](const xcb_generic_event_t& event) { ... }));

#include <xcb/xcb.h>

#include <functional>
#include <memory>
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

 private:
  XcbEventThread(xcb_connection_t* connection, int stop_fd, Handler handle);
  void run();

  xcb_connection_t* m_connection;
  int m_stop_fd;
  Handler m_handle;
  std::thread m_thread;
};

}  // namespace loom_linux::platform

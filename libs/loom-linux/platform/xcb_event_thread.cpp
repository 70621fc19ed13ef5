/*
 * Waits on two descriptors, the X socket and an eventfd that the destructor writes to. Events are
 * handled either by the thread's loop or by a caller in catch_up, with m_handling held in both.
 * The handler must therefore not call catch_up itself, which would deadlock.
 */
#include "loom-linux/platform/xcb_event_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace loom_linux::platform {

xstd::Result<std::unique_ptr<XcbEventThread>> XcbEventThread::start(xcb_connection_t* connection, Handler handle) {
  const int stop_fd = ::eventfd(0, EFD_CLOEXEC);
  if (stop_fd < 0) {
    xcb_disconnect(connection);
    return xstd::error("unable to make the event thread's stop signal");
  }
  return std::unique_ptr<XcbEventThread>(new XcbEventThread(connection, stop_fd, std::move(handle)));
}

XcbEventThread::XcbEventThread(xcb_connection_t* connection, int stop_fd, Handler handle)
    : m_connection(connection), m_stop_fd(stop_fd), m_handle(std::move(handle)) {
  // Started in the body, once the members that run() reads are set.
  m_thread = std::thread([this] { run(); });
}

XcbEventThread::~XcbEventThread() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(m_stop_fd, &one, sizeof one);
  // The thread must have ended before its descriptor and connection go away.
  m_thread.join();
  ::close(m_stop_fd);
  xcb_disconnect(m_connection);
}

void XcbEventThread::handle_queued(xcb_generic_event_t* first) {
  // Takes only what xcb has already read, without touching the socket.
  for (xcb_generic_event_t* event = first; event; event = xcb_poll_for_queued_event(m_connection)) {
    m_handle(*event);
    std::free(event);
  }
}

void XcbEventThread::catch_up() {
  std::lock_guard handling(m_handling);
  // The server answers after the events it sent before: once the answer is
  // in, so are they.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  handle_queued(xcb_poll_for_queued_event(m_connection));
}

void XcbEventThread::run() {
  pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_stop_fd, POLLIN, 0}};
  for (;;) {
    // Events already read into xcb's queue do not show on the socket.
    {
      std::lock_guard handling(m_handling);
      handle_queued(xcb_poll_for_event(m_connection));
    }
    // A lost connection ends the thread; the destructor can still join it.
    if (xcb_connection_has_error(m_connection)) return;
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
  }
}

}  // namespace loom_linux::platform

#include "loom-linux/platform/root_property_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

namespace loom_linux::platform {

struct RootPropertyWatch::State {
  xcb_connection_t* connection { nullptr };
  xcb_atom_t property { XCB_ATOM_NONE };
  int stop_fd { -1 };
  std::function<void()> changed;
  std::thread thread;

  ~State() {
    if (thread.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = ::write(stop_fd, &one, sizeof one);
      thread.join();
    }
    if (stop_fd >= 0) ::close(stop_fd);
    if (connection) xcb_disconnect(connection);
  }

  void run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
      // Events already read into xcb's queue do not show on the socket.
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == property;
        std::free(event);
        if (ours) changed();
      }
      if (xcb_connection_has_error(connection)) return;
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents & POLLIN) return;
    }
  }
};

xstd::Result<std::unique_ptr<RootPropertyWatch>> RootPropertyWatch::start(std::string_view property,
                                                                          std::function<void()> changed) {
  auto state = std::make_unique<State>();
  state->changed = std::move(changed);
  state->connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(state->connection)) return xstd::error("unable to connect to the X server");
  auto* atom = xcb_intern_atom_reply(
      state->connection, xcb_intern_atom(state->connection, 0, property.size(), property.data()), nullptr);
  if (!atom) return xstd::error("unable to name the root window property " + std::string(property));
  state->property = atom->atom;
  std::free(atom);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(state->connection)).data;
  if (!screen) return xstd::error("the X server has no screen");
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(state->connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(state->connection);
  state->stop_fd = ::eventfd(0, EFD_CLOEXEC);
  if (state->stop_fd < 0) return xstd::error("unable to make the watch's stop signal");
  State* raw = state.get();
  state->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<RootPropertyWatch>(new RootPropertyWatch(std::move(state)));
}

RootPropertyWatch::RootPropertyWatch(std::unique_ptr<State> state) : m_state(std::move(state)) {}
RootPropertyWatch::~RootPropertyWatch() = default;

}  // namespace loom_linux::platform

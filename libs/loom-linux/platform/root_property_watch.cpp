/*
 * Opens a private X connection, selects property events on the root window and hands the
 * connection to an event thread. That thread's handler calls back when the named property changes.
 */
#include "loom-linux/platform/root_property_watch.h"

#include <cstdlib>
#include <string>

#include "loom-linux/platform/xcb_event_thread.h"

namespace loom_linux::platform {

struct RootPropertyWatch::State {
  std::unique_ptr<XcbEventThread> thread;
};

xstd::Result<std::unique_ptr<RootPropertyWatch>> RootPropertyWatch::start(std::string_view property,
                                                                          std::function<void()> changed) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even on failure, so it is disconnected here too.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return xstd::error("unable to connect to the X server");
  }
  // The 0 creates the atom if it does not exist, so a property not yet set can be watched.
  auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, property.size(), property.data()), nullptr);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!atom || !screen) {
    std::free(atom);
    xcb_disconnect(connection);
    return xstd::error("unable to watch the root window property " + std::string(property));
  }
  const xcb_atom_t name = atom->atom;
  std::free(atom);
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  // xcb buffers requests; without the flush the server might not learn of the event mask.
  xcb_flush(connection);
  auto state = std::make_unique<State>();
  state->thread = TRY(XcbEventThread::start(connection, [name, changed = std::move(changed)](const xcb_generic_event_t& event) {
    // The mask drops the sent-event bit: 0x9c becomes 0x1c, a property notify.
    if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == name) {
      changed();
    }
  }));
  return std::unique_ptr<RootPropertyWatch>(new RootPropertyWatch(std::move(state)));
}

RootPropertyWatch::RootPropertyWatch(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defined here, where State is complete, as unique_ptr's deleter requires.
RootPropertyWatch::~RootPropertyWatch() = default;

}  // namespace loom_linux::platform

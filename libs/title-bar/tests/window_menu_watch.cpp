/*
 * Plays the part of a window manager that offers the window menu, over a display connection of its
 * own. Construction adds the menu hint to the root window's supported list and starts listening
 * there; next() then polls for requests, and destruction takes the hint out again. Without a
 * display the constructor and destructor do nothing, but next() needs the connection, so ok() has
 * to hold before it is called.
 */
#include "title-bar/tests/window_menu_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>
#include <vector>

namespace title_bar::tests {

WindowMenuWatch::WindowMenuWatch() : m_display(XOpenDisplay(nullptr)) {
  if (!m_display) return;
  const Atom supported = XInternAtom(m_display, "_NET_SUPPORTED", False);
  const Atom menu = XInternAtom(m_display, "_GTK_SHOW_WINDOW_MENU", False);
  const Window root = DefaultRootWindow(m_display);
  // Xlib takes format 32 data as an array of longs, the size of an Atom, so the cast also holds
  // where long has 64 bits.
  XChangeProperty(m_display, root, supported, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&menu),
                  1);
  // Beside the manager, which has the redirect: the notify mask hears the
  // requests too.
  XSelectInput(m_display, root, SubstructureNotifyMask);
  // Waits until the server has handled both requests, so a window opened afterwards finds the
  // hint.
  XSync(m_display, False);
}

WindowMenuWatch::~WindowMenuWatch() {
  if (!m_display) return;
  // The hint appended last goes; the manager's own stay.
  const Atom supported = XInternAtom(m_display, "_NET_SUPPORTED", False);
  const Atom menu = XInternAtom(m_display, "_GTK_SHOW_WINDOW_MENU", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> kept;
  if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success && data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i)
      if (atoms[i] != menu) kept.push_back(atoms[i]);
    XFree(data);
  }
  XChangeProperty(m_display, DefaultRootWindow(m_display), supported, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kept.data()), int(kept.size()));
  XCloseDisplay(m_display);
}

std::optional<WindowMenuWatch::Request> WindowMenuWatch::next(std::chrono::milliseconds bound) {
  const Atom menu = XInternAtom(m_display, "_GTK_SHOW_WINDOW_MENU", False);
  const auto until = std::chrono::steady_clock::now() + bound;
  // With a zero bound the queue isn't looked at. Other events are dropped on the way, and a second
  // request stays queued for the next call.
  while (std::chrono::steady_clock::now() < until) {
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == menu) {
        return Request {event.xclient.window, event.xclient.data.l[1], event.xclient.data.l[2]};
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace title_bar::tests

/*
 * Asks the X server and the window manager about one SDL window. Each public function first gets
 * the display and X11 window through x11_window_handle and gives up when there is none. Requests
 * to the manager are sent only after its support for them is confirmed, and are flushed without
 * waiting for an answer, so true means sent, not carried out.
 */
#include "loom-linux/platform/x11_window_requests.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "loom-linux/platform/x11_window_handle.h"

namespace loom_linux::platform {

namespace {

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool manager_supports(Display* display, Atom hint) {
  // With only-if-exists set, None means that no client ever named the atom, so no manager can have
  // listed it.
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  if (supported == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A manager lists a few hundred hints at most.
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success) {
    return false;
  }
  bool found = false;
  if (data && type == XA_ATOM && format == 32) {
    // Xlib hands format 32 items over as longs, even where those have 64 bits, so they can be read
    // as Atom.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == hint;
  }
  if (data) XFree(data);
  return found;
}

// A client message about the window, to the window manager through the root.
void ask_manager(const X11WindowHandle& x11, Atom message, std::initializer_list<long> data) {
  XEvent event {};
  event.xclient.type = ClientMessage;
  event.xclient.window = x11.window;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  // The message holds five longs: a longer list would overrun it, and a shorter one leaves the
  // rest zero.
  std::copy(data.begin(), data.end(), event.xclient.data.l);
  XSendEvent(x11.display, DefaultRootWindow(x11.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

// The X Input 2 id of the core pointer, which the request names.
constexpr long kCorePointer = 2;

// _NET_ACTIVE_WINDOW's source: a normal application.
constexpr long kSourceApplication = 1;

}  // namespace

std::optional<std::uint64_t> x11_window_id(SDL_Window* window) {
  const auto x11 = x11_window_handle(window);
  if (!x11) return std::nullopt;
  return static_cast<std::uint64_t>(x11->window);
}

std::string portal_parent_window(SDL_Window* window) {
  const auto id = x11_window_id(window);
  if (!id) return {};
  char text[32];
  // Window 0x3a00007 gives "x11:3a00007"; 16 digits at most fit the buffer.
  std::snprintf(text, sizeof text, "x11:%llx", static_cast<unsigned long long>(*id));
  return text;
}

bool show_window_menu(SDL_Window* window, int screen_x, int screen_y) {
  const auto x11 = x11_window_handle(window);
  if (!x11) return false;
  const Atom menu = XInternAtom(x11->display, "_GTK_SHOW_WINDOW_MENU", True);
  if (menu == None || !manager_supports(x11->display, menu)) return false;
  XUngrabPointer(x11->display, CurrentTime);
  ask_manager(*x11, menu, {kCorePointer, screen_x, screen_y});
  XFlush(x11->display);
  return true;
}

bool present_window(SDL_Window* window) {
  const auto x11 = x11_window_handle(window);
  if (!x11) return false;
  Display* display = x11->display;
  XWindowAttributes attributes {};
  if (XGetWindowAttributes(display, x11->window, &attributes) && attributes.map_state == IsUnmapped)
    XMapRaised(display, x11->window);
  const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
  if (active != None && manager_supports(display, active)) {
    ask_manager(*x11, active, {kSourceApplication, CurrentTime});
  } else {
    // No manager to ask: only a viewable window takes the focus.
    XRaiseWindow(display, x11->window);
    // The map state dates from before XMapRaised, so a window mapped just above is not given the
    // focus here: the server answers BadMatch for one that is not yet viewable.
    if (attributes.map_state == IsViewable) XSetInputFocus(display, x11->window, RevertToParent, CurrentTime);
  }
  XFlush(display);
  return true;
}

}  // namespace loom_linux::platform

#include "testing/program_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace testing_support {

ProgramWindow::ProgramWindow() : m_display(XOpenDisplay(nullptr)) {}

ProgramWindow::~ProgramWindow() {
  if (m_display) XCloseDisplay(m_display);
}

namespace {

std::optional<pid_t> pid_of(Display* display, Window window, Atom pid_atom) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data && items == 1 && format == 32)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// A window manager puts each top-level window into a frame of its own (one
// or two levels down from the root), so the search goes that deep.
std::optional<Window> find_mapped(Display* display, Window under, Atom pid_atom, pid_t pid, int depth) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, under, &root, &parent, &children, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < n && !found; ++i) {
    if (pid_of(display, children[i], pid_atom) == pid) {
      XWindowAttributes attributes {};
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
    } else if (depth > 1) {
      found = find_mapped(display, children[i], pid_atom, pid, depth - 1);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<ProgramWindow::Id> ProgramWindow::mapped_window_of(pid_t pid) {
  if (!m_display) return std::nullopt;
  const Atom pid_atom = XInternAtom(m_display, "_NET_WM_PID", False);
  return find_mapped(m_display, DefaultRootWindow(m_display), pid_atom, pid, 3);
}

bool ProgramWindow::painted(Id window) {
  if (!m_display) return false;
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) return false;
  const int w = std::min(attributes.width, 32), h = std::min(attributes.height, 32);
  XImage* image =
      XGetImage(m_display, window, (attributes.width - w) / 2, (attributes.height - h) / 2, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return false;
  bool any = false;
  for (int y = 0; y < h && !any; ++y)
    for (int x = 0; x < w && !any; ++x) any = (XGetPixel(image, x, y) & 0xffffff) != 0;
  XDestroyImage(image);
  return any;
}

void ProgramWindow::ask_to_close(Id window) {
  if (!m_display) return;
  XEvent event {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(m_display, window, False, NoEventMask, &event);
  XFlush(m_display);
}

}  // namespace testing_support

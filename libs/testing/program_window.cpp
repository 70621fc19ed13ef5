/*
 * Finds other programs' windows on the X display and looks at them over one Xlib connection. The
 * searches walk the window tree from the root and return ids, which the caller hands to the other
 * methods. Nothing is kept about a window between calls: each call asks the server again, because
 * the window may have gone meanwhile. A failed request therefore comes back as an empty, false or
 * zero result.
 */
#include "testing/program_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

namespace {

// Another program's window can go between two requests about it (a window
// closing while it is looked at): the request then fails, which Xlib's own
// handler would take for a fault and end the process over. Every request
// here reads its answer as "none" instead.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Xlib has one error handler for the whole process, so this covers its other X connections too and
// stays in place after this object is gone.
ProgramWindow::ProgramWindow() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_errors); }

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
  // Success alone does not mean there is a value: a window without the property also gives
  // Success, with no items. Xlib hands out format 32 data as an array of unsigned long, even where
  // that is 8 bytes wide, so it must be read through that type.
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data && items == 1 && format == 32)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// The window's title, as _NET_WM_NAME (UTF-8) or else WM_NAME holds it.
std::optional<std::string> title_of(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> title;
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // The length counts 32-bit units, so at most 4096 bytes of title are read. Without the property
  // the format comes back as 0, and the older WM_NAME is tried below.
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success &&
      data && format == 8)
    title = std::string(reinterpret_cast<const char*>(data), items);
  if (data) XFree(data);
  if (title) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) title = std::string(name);
  if (name) XFree(name);
  return title;
}

// A window manager puts each top-level window into a frame of its own (one
// or two levels down from the root), so the search goes that deep.
template <class Matches>
void find_mapped(Display* display, Window under, const Matches& matches, int depth, std::vector<Window>& found) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  // Children come in stacking order, bottom first, and the results keep that order. A window that
  // has gone fails here and its branch is skipped.
  if (!XQueryTree(display, under, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    // A match ends the descent on its branch even when it is not viewable, so windows inside a
    // matching one are not listed.
    if (matches(children[i])) {
      // IsViewable also requires every ancestor to be mapped, so a mapped window inside an
      // unmapped frame is left out.
      XWindowAttributes attributes {};
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found.push_back(children[i]);
    } else if (depth > 1) {
      find_mapped(display, children[i], matches, depth - 1, found);
    }
  }
  if (children) XFree(children);
}

}  // namespace

std::vector<ProgramWindow::Id> ProgramWindow::mapped_windows_of(pid_t pid) {
  std::vector<Window> found;
  if (!m_display) return {};
  const Atom pid_atom = XInternAtom(m_display, "_NET_WM_PID", False);
  // An empty optional never equals a pid, so windows without the property do not match. Depth 3
  // covers the root's children and two levels below them.
  find_mapped(m_display, DefaultRootWindow(m_display), [&](Window w) { return pid_of(m_display, w, pid_atom) == pid; }, 3,
              found);
  return {found.begin(), found.end()};
}

std::vector<ProgramWindow::Id> ProgramWindow::mapped_windows_titled(std::string_view title) {
  std::vector<Window> found;
  if (!m_display) return {};
  // The title must match as a whole; a window with no title does not match even an empty one.
  find_mapped(m_display, DefaultRootWindow(m_display), [&](Window w) { return title_of(m_display, w) == title; }, 3, found);
  return {found.begin(), found.end()};
}

std::optional<ProgramWindow::Id> ProgramWindow::mapped_window_of(pid_t pid) {
  auto all = mapped_windows_of(pid);
  if (all.empty()) return std::nullopt;
  // With several windows this is the lowest in the stacking order, not the one in front.
  return all.front();
}

bool ProgramWindow::painted(Id window) {
  if (!m_display) return false;
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) return false;
  // Reads a centred patch of at most 32 by 32 pixels: for an 800x600 window it starts at (384,
  // 284). A window narrower than 32 is read over its full width from x = 0.
  const int w = std::min(attributes.width, 32), h = std::min(attributes.height, 32);
  XImage* image =
      XGetImage(m_display, window, (attributes.width - w) / 2, (attributes.height - h) / 2, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return false;
  bool any = false;
  // The mask drops the bits above the three colour bytes, which may be set even for black.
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
  // With an empty event mask the server delivers the event to the client that created the window.
  // Whether the window then closes is up to that program, and nothing here waits for it.
  XSendEvent(m_display, window, False, NoEventMask, &event);
  // No reply is read, so without the flush the request could sit in Xlib's buffer.
  XFlush(m_display);
}

std::optional<ProgramWindow::Rgb> ProgramWindow::pixel(Id window, int x, int y) {
  if (!m_display) return std::nullopt;
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  // XGetImage fails for a rectangle that reaches outside the window, so the point is checked
  // first.
  if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) return std::nullopt;
  XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Takes eight bits per channel with red highest: 0x336699 becomes 51, 102, 153.
  return Rgb {int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff)};
}

bool ProgramWindow::painted_throughout(Id window) {
  if (!m_display) return false;
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(m_display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  // Eight steps give nine positions each way, 81 points in all. One black point is enough for
  // false, including one the program painted black itself.
  constexpr int kSteps = 8;
  bool all = true;
  for (int i = 0; i <= kSteps && all; ++i)
    for (int j = 0; j <= kSteps && all; ++j) {
      // The last step lands one past the edge and is pulled back: a width of 800 gives 0, 100, ...
      // 700, 799.
      const int x = std::min(attributes.width - 1, attributes.width * i / kSteps);
      const int y = std::min(attributes.height - 1, attributes.height * j / kSteps);
      all = (XGetPixel(image, x, y) & 0xffffff) != 0;
    }
  XDestroyImage(image);
  return all;
}

namespace {

// Three bytes per pixel, red first, rows from the top with no padding, so rgb holds width * height
// * 3 bytes. Both the PNG writer and the hash rely on that layout.
struct Picture {
  int width { 0 };
  int height { 0 };
  std::vector<unsigned char> rgb;
};

std::optional<Picture> picture_of(Display* display, Window window) {
  if (!display) return std::nullopt;
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Picture picture {attributes.width, attributes.height, {}};
  picture.rgb.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // In a picture 100 pixels wide, the pixel at x = 5, y = 2 starts at byte (2 * 100 + 5) * 3 =
      // 615.
      unsigned char* out = &picture.rgb[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 3];
      out[0] = static_cast<unsigned char>((pixel >> 16) & 0xff);
      out[1] = static_cast<unsigned char>((pixel >> 8) & 0xff);
      out[2] = static_cast<unsigned char>(pixel & 0xff);
    }
  XDestroyImage(image);
  return picture;
}

}  // namespace

bool ProgramWindow::capture(Id window, const std::filesystem::path& png) {
  // The picture is taken before the file is opened, so a window that has gone leaves an existing
  // file as it was.
  auto picture = picture_of(m_display, window);
  if (!picture) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(png.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_image out {};
  out.version = PNG_IMAGE_VERSION;
  out.width = png_uint_32(picture->width);
  out.height = png_uint_32(picture->height);
  out.format = PNG_FORMAT_RGB;
  // The row stride is width * 3 because the rows are packed; the 0 says the samples are 8-bit
  // already.
  return png_image_write_to_stdio(&out, file.get(), 0, picture->rgb.data(), picture->width * 3, nullptr) != 0;
}

std::uint64_t ProgramWindow::picture_hash(Id window, std::optional<Area> area) {
  auto picture = picture_of(m_display, window);
  if (!picture) return 0;
  // The area within the window; the whole window unless named.
  const Area whole {0, 0, picture->width, picture->height};
  const Area asked = area.value_or(whole);
  // Each far edge is clamped to no less than its near edge, so an area wholly outside becomes
  // empty instead of negative. In an 800 wide window, x = -10 with width 30 covers 0 to 20, and x
  // = 900 with width 50 gives 800 to 800.
  const int left = std::clamp(asked.x, 0, picture->width);
  const int top = std::clamp(asked.y, 0, picture->height);
  const int right = std::clamp(asked.x + asked.width, left, picture->width);
  const int bottom = std::clamp(asked.y + asked.height, top, picture->height);
  // FNV-1a over the size and the pixels.
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
  // The window's size goes in even when an area is named, so a resize changes the input although
  // the area's pixels stay the same. It also tells apart plain pictures of 2x3 and 3x2, whose
  // bytes are equal.
  for (int shift = 0; shift < 32; shift += 8) {
    mix(static_cast<unsigned char>(picture->width >> shift));
    mix(static_cast<unsigned char>(picture->height >> shift));
  }
  for (int y = top; y < bottom; ++y) {
    const auto row = picture->rgb.begin() + (std::ptrdiff_t(y) * picture->width + left) * 3;
    for (auto byte = row; byte != row + std::ptrdiff_t(right - left) * 3; ++byte) mix(*byte);
  }
  return hash;
}

ProgramWindow::Id ProgramWindow::focused() {
  if (!m_display) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  // PointerRoot means the focus follows the pointer and is no window id; no focus at all is
  // already 0.
  return focus == PointerRoot ? 0 : focus;
}

std::optional<std::pair<int, int>> ProgramWindow::size(Id window) {
  XWindowAttributes attributes {};
  // Unlike the pixel methods this does not ask for a viewable window, so an unmapped one still has
  // a size.
  if (!m_display || !XGetWindowAttributes(m_display, window, &attributes)) return std::nullopt;
  return std::pair(attributes.width, attributes.height);
}

std::optional<std::pair<std::string, std::string>> ProgramWindow::wm_class(Id window) {
  XClassHint hint {};
  if (!m_display || !XGetClassHint(m_display, window, &hint)) return std::nullopt;
  std::pair<std::string, std::string> names(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return names;
}

std::vector<std::pair<int, int>> ProgramWindow::icon_sizes(Id window) {
  std::vector<std::pair<int, int>> sizes;
  if (!m_display) return sizes;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(m_display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(m_display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data && format == 32) {
    // Width, height and width * height pixels, icon after icon.
    const auto* words = reinterpret_cast<const unsigned long*>(data);
    // A 16x16 icon takes 2 + 256 words, so the next one starts at word 258. The loop condition
    // keeps items - at - 2 from wrapping below zero, and an icon cut short by the read limit ends
    // the list.
    for (unsigned long at = 0; at + 2 <= items;) {
      const unsigned long w = words[at], h = words[at + 1];
      if (w == 0 || h == 0 || w * h > items - at - 2) break;
      sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
      at += 2 + w * h;
    }
  }
  if (data) XFree(data);
  return sizes;
}

}  // namespace testing_support

/*
 * Copies a rectangle of the root window, so whatever is on screen there, and returns an empty
 * vector if the image cannot be fetched.
 */
#include "loom-linux/tests/screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace loom_linux::testing_gl {

std::vector<std::uint8_t> screen_rgba(int x, int y, int width, int height) {
  std::vector<std::uint8_t> out;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return out;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (image) {
    out.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col) {
        // Red sits in bits 16 to 23, green in 8 to 15, blue in the lowest eight: 0x102030 gives
        // 16, 32, 48.
        const unsigned long p = XGetPixel(image, col, row);
        out.insert(out.end(), {std::uint8_t((p >> 16) & 0xff), std::uint8_t((p >> 8) & 0xff), std::uint8_t(p & 0xff),
                               std::uint8_t(255)});
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return out;
}

}  // namespace loom_linux::testing_gl

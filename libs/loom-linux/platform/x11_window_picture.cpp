/*
 * Turns an RGBA picture into the X11 background of an SDL window. The pixels are converted to the
 * window's visual in a client-side XImage, uploaded to a pixmap on the server and set as the
 * background, after which the local objects are released. The conversion needs a TrueColor visual
 * and a picture of exactly the window's size.
 */
#include "loom-linux/platform/x11_window_picture.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "loom-linux/platform/x11_window_handle.h"

namespace loom_linux::platform {

namespace {

// One 8-bit channel placed under a visual's mask.
unsigned long channel(std::uint8_t value, unsigned long mask) {
  // Scales the value to the mask's width and moves it into place. For mask 0xF800 (5 bits, shift
  // 11) the value 200 becomes 25 and then 0xC800; a 10-bit mask would widen 200 to 800.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : (unsigned long)value >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

bool set_window_background_picture(SDL_Window* window, std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba) {
  const auto x11 = x11_window_handle(window);
  if (!x11 || width == 0 || height == 0 || rgba.size() != std::size_t(width) * height * 4) return false;
  XWindowAttributes attributes {};
  // The size must match because X tiles a background: a smaller pixmap would repeat and a larger
  // one be cut off.
  if (!XGetWindowAttributes(x11->display, x11->window, &attributes) || !attributes.visual ||
      attributes.visual->c_class != TrueColor || attributes.width != int(width) || attributes.height != int(height))
    return false;
  const Visual& visual = *attributes.visual;
  // A 32-bit visual carries alpha in the bits the colours leave.
  const unsigned long colours = visual.red_mask | visual.green_mask | visual.blue_mask;
  // Colour masks covering the low 24 bits leave 0xff000000 for alpha. At other depths the mask is
  // 0 and `channel` adds nothing.
  const unsigned long alpha = attributes.depth == 32 ? ~colours & 0xffffffffUL : 0;

  XImage* image = XCreateImage(x11->display, attributes.visual, unsigned(attributes.depth), ZPixmap, 0, nullptr, width,
                               height, 32, 0);
  if (!image) return false;
  // Allocated with malloc because XDestroyImage frees the data together with the image. Xlib has
  // worked out bytes_per_line, padding included.
  image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
  if (!image->data) {
    XDestroyImage(image);
    return false;
  }
  // Written straight into the rows when they are 32-bit words in this
  // machine's order, the usual case; else pixel by pixel.
  const bool words = image->bits_per_pixel == 32 && image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + std::size_t(y) * width * 4;
    char* out = image->data + std::size_t(y) * std::size_t(image->bytes_per_line);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + std::size_t(x) * 4;
      const unsigned long pixel = channel(p[0], visual.red_mask) | channel(p[1], visual.green_mask) |
                                  channel(p[2], visual.blue_mask) | channel(p[3], alpha);
      if (words) {
        const auto word = static_cast<std::uint32_t>(pixel);
        std::memcpy(out + std::size_t(x) * 4, &word, sizeof word);
      } else {
        XPutPixel(image, int(x), int(y), pixel);
      }
    }
  }
  const Pixmap pixmap = XCreatePixmap(x11->display, x11->window, width, height, unsigned(attributes.depth));
  GC gc = XCreateGC(x11->display, pixmap, 0, nullptr);
  XPutImage(x11->display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(x11->display, gc);
  // XPutImage has already copied the pixels into its requests, so the image can go.
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(x11->display, x11->window, pixmap);
  // The window holds the pixmap while it is its background.
  XFreePixmap(x11->display, pixmap);
  return true;
}

void clear_window_background(SDL_Window* window) {
  const auto x11 = x11_window_handle(window);
  if (!x11) return;
  // With no background the server stops painting the window itself when areas are exposed.
  XSetWindowBackgroundPixmap(x11->display, x11->window, None);
  XFlush(x11->display);
}

}  // namespace loom_linux::platform

#pragma once
// What a window manager that offers the window menu hears: the root names
// _GTK_SHOW_WINDOW_MENU among the supported hints (the manager's list,
// replaced for the test), and each request a window sends to the root for
// its menu is kept. Apart, so that Xlib's macros stay out of the tests.

#include <chrono>
#include <cstdint>
#include <optional>

struct _XDisplay;

namespace title_bar::tests {

class WindowMenuWatch {
 public:
  struct Request {
    std::uint64_t window;
    long x, y;  // on the screen
  };
  // On its own connection to $DISPLAY; the hint goes from the list again
  // with it.
  WindowMenuWatch();
  ~WindowMenuWatch();
  WindowMenuWatch(const WindowMenuWatch&) = delete;
  WindowMenuWatch& operator=(const WindowMenuWatch&) = delete;

  bool ok() const { return m_display != nullptr; }
  // The next request, waited for until the bound.
  std::optional<Request> next(std::chrono::milliseconds bound);

 private:
  _XDisplay* m_display { nullptr };
};

}  // namespace title_bar::tests

/*
 * Filters Xlib errors through one process-wide handler. A locked set of displays says whose errors
 * are dropped, and what is not dropped goes on to the handler found at installation.
 */
#include "loom-linux/platform/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>
#include <set>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform::x11_errors {

namespace {

struct Policy {
  std::mutex lock;
  std::set<Display*> expecting;
  XErrorHandler previous {nullptr};
};

Policy& policy() {
  static Policy p;
  return p;
}

int drop_lossless_errors(Display* display, XErrorEvent* event) {
  Policy& p = policy();
  XErrorHandler previous = nullptr;
  {
    std::lock_guard guard(p.lock);
    if (p.expecting.contains(display)) {
      XLOG_DEBUG(kDisplayLog, "X error {} on a connection that expects them", int(event->error_code));
      return 0;
    }
    // Copied out so that the lock is released before the earlier handler runs; that handler may
    // not return or may call back in here.
    previous = p.previous;
  }
  if (event->error_code == BadWindow && event->request_code == X_SendEvent) {
    XLOG_DEBUG(kDisplayLog, "an event sent to a window already gone, 0x{:x}", event->resourceid);
    return 0;
  }
  return previous ? previous(display, event) : 0;
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    Policy& p = policy();
    // Held across the swap, so an error arriving on another thread waits until `previous` is
    // stored.
    std::lock_guard guard(p.lock);
    p.previous = XSetErrorHandler(drop_lossless_errors);
  });
}

void expect_errors_on(Display* display, bool expected) {
  Policy& p = policy();
  std::lock_guard guard(p.lock);
  if (expected) p.expecting.insert(display);
  else p.expecting.erase(display);
}

}  // namespace loom_linux::platform::x11_errors

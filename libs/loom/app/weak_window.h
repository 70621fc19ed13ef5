#pragma once
// WeakWindow: how the platform window's message handling reaches the
// application and one window, both only through weak handles. A message
// for a released application or a closed window does nothing (the error is
// dropped: such messages are expected while windows close), but in the
// second case the application's effects and window requests still run.

#include <utility>

#include "loom/app/app.h"

namespace loom::app {

struct WeakWindow {
  WeakApp app;
  AnyWindowHandle handle;

  // `f(data, Window&, App&)` inside a window update, which flushes the
  // effects and processes window requests afterwards.
  template <class D, class F>
  void update_for_window_proc(F&& f, D&& data) const {
    (void)app.update_window(handle, [&](Window& window, App& a) { f(std::forward<D>(data), window, a); });
  }
};

}  // namespace loom::app

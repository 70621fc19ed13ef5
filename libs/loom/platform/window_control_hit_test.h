#pragma once
// WindowControlHitTest: what a platform window offers when it has no
// system caption and asks the framework which of the drawn window control
// areas lies under a point (to drag the window, or to press its minimise,
// maximise and close buttons). Platform windows without one lack it; the
// framework finds it by a cast when it opens a window.

#include <cstdint>
#include <optional>

#include "loom/geometry/geometry.h"
#include "xstd/unique_function.h"

namespace loom::platform {

class WindowControlHitTest {
 public:
  // The area at a point in logical window coordinates: 0 drag, 1 close,
  // 2 maximise, 3 minimise; none for the client area.
  using Callback = xstd::UniqueFunction<std::optional<std::uint8_t>(geometry::Point<geometry::Pixels>)>;

  virtual ~WindowControlHitTest() = default;
  // Replaces an earlier callback.
  virtual void on_hit_test_window_control(Callback callback) = 0;
};

}  // namespace loom::platform

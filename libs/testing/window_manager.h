#pragma once
// A window manager (openbox) on the test's own display, for the steps that
// need one (maximising and minimising, a second window taking the
// keyboard as it opens). Without openbox, ok() is false.

#include <sys/types.h>

namespace testing_support {

class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Running and managing the display.
  bool ok() const { return m_ready; }

 private:
  pid_t m_pid { -1 };
  bool m_ready { false };
};

}  // namespace testing_support

#pragma once
// PrivateDisplay: an X server of the test's own (Xvfb), made the DISPLAY of
// the process while it lives, for tests that change what a display shares
// with every other test on it: the keyboard layout, the pointer, the focus,
// the clipboard. Without Xvfb the test keeps the display it has. Should the
// test abort, the server ends with the thread that made it.
//
//   testing_support::PrivateDisplay display;
//   if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
//   testing_support::PrivateDisplay hidpi({.width = 2560, .height = 1600, .dpi = 192});

#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// The screen of the server: its size in pixels and the resolution it
// reports (Xvfb's own when none).
struct DisplayOptions {
  int width { 1280 };
  int height { 800 };
  std::optional<int> dpi;
};

class PrivateDisplay {
 public:
  explicit PrivateDisplay(DisplayOptions options = {});
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool ok() const { return m_server > 0; }
  // ":N"
  const std::string& name() const { return m_name; }
  // Ends the server now, as a crash of the display would.
  void kill_server();

 private:
  pid_t m_server { -1 };
  bool m_killed { false };
  std::string m_name;
  std::optional<std::string> m_previous;
};

}  // namespace testing_support

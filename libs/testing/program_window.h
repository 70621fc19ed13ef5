#pragma once
// ProgramWindow: another program's top-level window on the X display, seen
// from outside as a user sees it: found by the pid the program put on it
// (_NET_WM_PID) once mapped, whether anything is painted in it yet, and
// closed as a window manager asks (WM_DELETE_WINDOW).
//
//   testing_support::ProgramWindow display;
//   auto window = display.mapped_window_of(pid);   // poll until there
//   if (window && display.painted(*window)) ...
//   display.ask_to_close(*window);

#include <sys/types.h>

#include <optional>

struct _XDisplay;

namespace testing_support {

class ProgramWindow {
 public:
  using Id = unsigned long;  // an X window

  ProgramWindow();  // on $DISPLAY
  ~ProgramWindow();
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  bool ok() const { return m_display != nullptr; }
  // The mapped top-level window that carries the pid; none yet.
  std::optional<Id> mapped_window_of(pid_t pid);
  // Whether a pixel of the window's middle is no longer black (what the
  // server shows before the first frame).
  bool painted(Id window);
  void ask_to_close(Id window);

 private:
  _XDisplay* m_display;
};

}  // namespace testing_support

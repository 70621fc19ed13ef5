#pragma once
// ProgramWindow: another program's top-level window on the X display, seen
// from outside as a user sees it: found by the pid the program put on it
// (_NET_WM_PID) once mapped, whether anything is painted in it yet, and
// closed as a window manager asks (WM_DELETE_WINDOW), and its picture kept
// as a PNG file.
//
//   testing_support::ProgramWindow display;
//   auto window = display.mapped_window_of(pid);   // poll until there
//   if (window && display.painted(*window)) ...
//   display.capture(*window, dir / "welcome.png");
//   display.ask_to_close(*window);

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Every mapped top-level window that carries the pid, bottom first.
  std::vector<Id> mapped_windows_of(pid_t pid);
  // Every mapped top-level window of that title, bottom first (a window
  // that carries no pid, as a message box a helper process shows).
  std::vector<Id> mapped_windows_titled(std::string_view title);
  // Whether a pixel of the window's middle is no longer black (what the
  // server shows before the first frame).
  bool painted(Id window);
  // Whether a grid of pixels over the whole window is all no longer black:
  // a window over another shows that one's pixels until it draws, and its
  // edges stay black where nothing was.
  bool painted_throughout(Id window);
  void ask_to_close(Id window);
  // The window's pixels as an RGB PNG file; false when the window is gone or
  // the file cannot be written.
  bool capture(Id window, const std::filesystem::path& png);
  // A part of a window, in its pixels.
  struct Area {
    int x {0};
    int y {0};
    int width {0};
    int height {0};
  };
  // A hash of the window's pixels, or of those of one area of it, to tell
  // when its picture changes (0 when the window is gone).
  std::uint64_t picture_hash(Id window, std::optional<Area> area = std::nullopt);
  // The colour of one pixel of the window, as red, green and blue; none
  // when the window is gone or the point lies outside it.
  struct Rgb {
    int red {0};
    int green {0};
    int blue {0};
  };
  std::optional<Rgb> pixel(Id window, int x, int y);
  // The window that has the keyboard (0 for none).
  Id focused();
  // The window's width and height in pixels; none when it is gone.
  std::optional<std::pair<int, int>> size(Id window);
  // Its WM_CLASS: the instance and the class name; none when unset.
  std::optional<std::pair<std::string, std::string>> wm_class(Id window);
  // The width and height of each icon it carries (_NET_WM_ICON), in order.
  std::vector<std::pair<int, int>> icon_sizes(Id window);

 private:
  _XDisplay* m_display;
};

}  // namespace testing_support

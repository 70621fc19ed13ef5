#pragma once
// The application's entry points from the platform: the hooks installed
// when the application context is built, the window-request step that ends
// every update, and the quit sequence.

#include <chrono>

#include "loom/window/window_builder.h"
#include "xstd/result.h"

namespace loom::app {
class App;
}

namespace loom::app::app_manager {

// The quit hook gives the app-quit observers this long to finish: long
// enough for a last write of some megabytes, short enough that a quit never
// waits much longer than half a second.
inline constexpr std::chrono::milliseconds kQuitWaitLimit { 750 };

// Installs the six platform hooks, in order: clear pending input, action
// availability, menu action, keyboard layout changed, the spare hook and
// quit. Every hook holds only a weak reference to the application cell.
void install_platform_hooks(App& app);

// Opens a window now: places it, creates the platform window, wires its
// callbacks, builds the root view and draws the first frame.
xstd::Result<window::AnyWindowHandle> open_window(App& app, window::WindowBuilder builder);

// The rule that places a window without bounds: 25 px right and down of
// the active window (or the display's default bounds), kept on the work area.
platform::WindowBounds default_placement(App& app, const window::WindowBuilder& builder);

// Opens queued windows (newest first) and removes windows marked removed;
// removing the last one asks the platform to quit (quit mode 0 or 1).
void process_window_requests(App& app);

// The quit hook, run by the platform once its message loop has ended.
void handle_platform_quit(App& app);

}  // namespace loom::app::app_manager

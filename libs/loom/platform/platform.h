#pragma once
// Platform: what the application context uses of the platform layer: the
// executors over its dispatcher, the run loop, quitting, displays, windows,
// the keyboard layout, menus and the hooks the application installs. The
// Linux backend and the headless test platform implement it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/executor/executor.h"
#include "loom/menu/menu.h"
#include "loom/platform/dispatcher.h"
#include "loom/platform/platform_window.h"
#include "xstd/unique_function.h"
#include "loom/window/window_id.h"
#include "xstd/result.h"

namespace loom::action {
class Action;
}
namespace loom::keymap {
class Keymap;
}

namespace loom::platform {

struct KeyboardLayout {
  std::string id;
  std::string name;
  friend bool operator==(const KeyboardLayout&, const KeyboardLayout&) = default;
};


class Platform {
 public:
  virtual ~Platform() = default;

  virtual executor::BackgroundExecutor background_executor() = 0;
  virtual executor::ForegroundExecutor foreground_executor() = 0;
  virtual std::shared_ptr<PlatformDispatcher> dispatcher() = 0;

  // Runs `on_launch` to its end, then the message loop; returns once the
  // loop has ended and the quit hook has run.
  virtual void run(xstd::UniqueFunction<void()> on_launch) = 0;
  // Asks the message loop to end (later, never inside the caller).
  virtual void quit() = 0;
  virtual void restart(std::optional<std::string> binary_path) = 0;
  virtual std::string app_path() = 0;

  virtual std::optional<window::AnyWindowHandle> active_window() = 0;
  virtual std::vector<std::shared_ptr<PlatformDisplay>> displays() = 0;
  virtual std::shared_ptr<PlatformDisplay> primary_display() = 0;
  // On an error no window exists.
  virtual xstd::Result<std::unique_ptr<PlatformWindow>> open_window(window::AnyWindowHandle handle,
                                                                     WindowParams params) = 0;
  virtual std::uint8_t frame_throttle() { return 0; }

  virtual KeyboardLayout keyboard_layout() = 0;
  virtual void set_cursor_style(std::uint8_t style) = 0;

  // Hooks, in the order in which the application context installs them.
  virtual void set_clear_pending_input_callback(xstd::UniqueFunction<void()> callback) = 0;
  virtual void set_action_availability_callback(xstd::UniqueFunction<bool(const action::Action&)> callback) = 0;
  virtual void set_menu_action_callback(xstd::UniqueFunction<void(const action::Action&)> callback) = 0;
  virtual void set_keyboard_layout_callback(xstd::UniqueFunction<void()> callback) = 0;
  // A further hook that this platform drops at once.
  virtual void set_spare_callback(xstd::UniqueFunction<void()> callback) { (void)callback; }
  virtual void set_quit_callback(xstd::UniqueFunction<void()> callback) = 0;

  // Menus: stored for the menus query; no menu bar is shown.
  virtual void set_menus(std::vector<menu::Menu> menus, const keymap::Keymap& keymap) = 0;
  virtual std::vector<menu::PlatformMenu> menus() = 0;
};

}  // namespace loom::platform

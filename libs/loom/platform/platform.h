#pragma once
// Platform: what the application context uses of the platform layer: the
// executors over its dispatcher, the run loop, quitting, displays, windows,
// the keyboard layout, menus, the clipboard, video playback, file dialogs,
// the shell and the hooks the application installs. The Linux backend and the
// headless test platform implement it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/executor/executor.h"
#include "loom/menu/menu.h"
#include "loom/platform/clipboard.h"
#include "loom/platform/dispatcher.h"
#include "loom/platform/services.h"
#include "loom/platform/platform_window.h"
#include "loom/platform/video_playback.h"
#include "xstd/unique_function.h"
#include "loom/window/window_id.h"
#include "scheduler/oneshot.h"
#include "xstd/result.h"

namespace loom::action {
class Action;
}
namespace loom::keymap {
class Keymap;
}
namespace loom::text {
class PlatformTextSystem;
}

namespace loom::platform {

// One screen or window that could be captured; no platform here offers any.
class ScreenCaptureSource;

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
  // The path of a helper program shipped beside the application: none
  // ships one, so this answers "not yet implemented".
  virtual xstd::Result<std::filesystem::path> not_yet_implemented(std::string_view helper_name);
  // Brings the application's shown windows to the front once the loop runs
  // (so windows opened meanwhile come too), over other applications' when
  // `ignoring_other_apps`; a platform without a front does nothing.
  virtual void activate(bool ignoring_other_apps) { (void)ignoring_other_apps; }
  // Hiding the application's windows: nothing to do.
  virtual void hide() {}
  // Hiding and showing other applications' windows is no part of a Linux
  // desktop's programs; nothing calls these, and they stop the program.
  virtual void hide_other_apps();
  virtual void unhide_other_apps();

  virtual std::optional<window::AnyWindowHandle> active_window() = 0;
  virtual std::vector<std::shared_ptr<PlatformDisplay>> displays() = 0;
  virtual std::shared_ptr<PlatformDisplay> primary_display() = 0;
  // On an error no window exists.
  virtual xstd::Result<std::unique_ptr<PlatformWindow>> open_window(window::AnyWindowHandle handle,
                                                                     WindowParams params) = 0;
  virtual std::uint8_t frame_throttle() { return 0; }

  // The fonts, shaping and rasterising of every window; none on a platform
  // that draws no text (the headless test platform).
  virtual std::shared_ptr<text::PlatformTextSystem> text_system() { return nullptr; }

  virtual KeyboardLayout keyboard_layout() = 0;
  // Translates bindings written for a US keyboard to the current layout.
  virtual std::shared_ptr<keyboard::KeyboardMapper> keyboard_mapper() {
    return std::make_shared<keyboard::IdentityMapper>();
  }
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
  // The dock menu's items (the platform may keep them without showing any),
  // and the menu action of one of them, run later on the main thread.
  virtual void set_dock_menu(std::vector<menu::Menu> menus) { (void)menus; }
  virtual void post_menu_action(std::size_t index) { (void)index; }
  // The dock items and the recently used folder sets (each opened
  // together) of the jump list; yields the sets the user removed from it.
  virtual executor::Task<std::vector<std::vector<std::filesystem::path>>> update_jump_list(
      std::vector<menu::Menu> menus, std::vector<std::vector<std::filesystem::path>> recent) {
    (void)recent;
    set_dock_menu(std::move(menus));
    return executor::Task<std::vector<std::vector<std::filesystem::path>>>::ready({});
  }

  // ---- Clipboard (main thread): a read yields one entry at most.
  virtual std::optional<ClipboardItem> read_clipboard() = 0;
  virtual void write_clipboard(ClipboardItem item) = 0;
  // The primary selection: text selected anywhere, pasted by a middle click.
  // Off (nothing kept, nothing read) where the platform has none.
  virtual std::optional<ClipboardItem> read_primary_selection() { return std::nullopt; }
  virtual void write_primary_selection(ClipboardItem item) { (void)item; }

  // ---- Video (main thread): a player of the video at `url` (a "file:",
  // "http:" or "https:" URL), loading and paused. A source that cannot be
  // opened fails here; one that fails to load says so through the player.
  // Fails on a platform that plays no video.
  virtual xstd::Result<std::shared_ptr<VideoPlayback>> open_video(std::string_view url);

  // ---- File dialogs: the answer arrives through the receiver; windows go on
  // painting meanwhile. A cancelled dialog answers none.
  virtual scheduler::Receiver<PathsAnswer> prompt_for_paths(PathPromptOptions options) = 0;
  virtual scheduler::Receiver<NewPathAnswer> prompt_for_new_path(std::filesystem::path directory,
                                                                 std::optional<std::string> suggested_name) = 0;

  // ---- Shell: runs in the background; failures are logged, never returned.
  virtual void open_url(std::string_view url) = 0;
  virtual void open_with_system(const std::filesystem::path& path) = 0;
  // Shows the path selected in its folder (or at least the folder).
  virtual void reveal_path(const std::filesystem::path& path) = 0;
  virtual WindowAppearance system_appearance() = 0;
  virtual bool auto_hide_scrollbars() { return false; }

  // ---- Not offered: each answers with its fixed error.
  virtual scheduler::Receiver<xstd::Result<std::vector<std::shared_ptr<ScreenCaptureSource>>>>
  screen_capture_sources();
  virtual executor::Task<xstd::Result<void>> register_url_scheme(std::string_view scheme);

  // Takes its arguments and drops them; no effect.
  virtual void drop_args_noop(std::vector<std::string> args) { (void)args; }
};

}  // namespace loom::platform

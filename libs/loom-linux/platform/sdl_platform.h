#pragma once
// SdlPlatform: the Linux platform object. SDL2 owns the event loop and the
// windows; main-thread work arrives through the landed main-thread queue,
// woken by one registered SDL user event that carries the validation
// number; background work and timers run on the landed pool and timer
// thread. The clipboard is our own X11 connection, videos play through
// libs/video (FFmpeg), the shell is xdg-open, file dialogs zenity, the colour
// scheme the desktop portal. SDL starts and stops through xsdl.
//
//   auto platform = TRY(loom_linux::platform::SdlPlatform::create());
//   platform->run([&] { ... open the first window ... });

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loom/platform/main_queue.h"
#include "loom/platform/platform.h"
#include "loom/platform/queue_dispatcher.h"
#include "loom-linux/platform/messages.h"
#include "loom-linux/platform/services.h"
#include "xsdl/subsystem.h"

struct SDL_Cursor;

namespace loom_linux::gpu {
class DriverWarmUp;
class GpuDevices;
}

namespace loom_linux::platform {

class RootPropertyWatch;

class SdlWindow;
class XkbKeyboard;
class X11Clipboard;
class PortalSettings;
class VSyncThread;
class FrameRequests;
class IbusInput;
class KeycodeRemaps;
class FrameTimingLog;

using loom::platform::Priority;
using loom::platform::Runnable;

// The windows' icon: 8-bit R, G, B, A rows, top to bottom, straight alpha.
struct WindowIcon {
  std::uint32_t width { 0 };
  std::uint32_t height { 0 };
  std::vector<std::uint8_t> rgba;
};

struct SdlPlatformOptions {
  std::size_t pool_threads { 0 };  // 0: one per core, at least 2
  // A scale forced on every display and window; none: the desktop's
  // (desktop_scale.h), followed as it changes.
  std::optional<float> scale_override;
  // Zero turns the VSync thread and its frame ticks off (tests tick by
  // hand); otherwise it paces the frames windows ask for at the display's
  // refresh rate.
  std::chrono::milliseconds frame_interval { 16 };
  // Where the shell programs (xdg-open, zenity, sh, gdbus) are looked up;
  // empty: PATH.
  ShellPrograms programs {};
  // Asks the desktop portal for the colour scheme (off in tests without one).
  bool use_portal { true };
  // The bus the portal's file chooser is asked on; empty: the session bus.
  std::string portal_bus_address;
  // Loads the GL driver beside the set-up before the first window (see
  // gpu::DriverWarmUp).
  bool warm_gpu_driver { true };
  // A keymap compiled from this layout name in place of the X server's.
  std::optional<std::string> keyboard_layout;
  // Set on every window, for the window manager and the task switcher.
  std::optional<WindowIcon> window_icon;
  // Every partial frame also drawn whole and compared (tests).
  bool verify_partial_repaint { false };
};

// What windows share with the platform. Lives as long as the longest of them.
struct PlatformShared {
  std::uint64_t validation_number { 0 };
  std::thread::id main_thread;
  loom::executor::Executors executors;
  std::shared_ptr<loom::platform::QueueDispatcher> dispatcher;
  std::optional<WindowIcon> window_icon;
  // The scale of every display, and of the windows once they follow it.
  float scale { 1.0f };
  std::map<std::uint32_t, SdlWindow*> windows;  // by SDL window id; main thread only
  std::uint8_t cursor_style { 0 };
  // The resize cursor a window shows over its edge, in place of the
  // style's, while the pointer is there.
  std::optional<std::uint8_t> edge_cursor;
  // One SDL cursor per style, made on first use and freed with the platform.
  std::array<SDL_Cursor*, 21> cursors {};
  loom::platform::WindowAppearance appearance { loom::platform::WindowAppearance::Light };
  std::optional<std::uint32_t> active_window;
  // Key translation; none when no keymap could be read.
  std::shared_ptr<XkbKeyboard> keyboard;
  // The session's input method (IBus), when one runs; and the window it
  // has the keyboard of.
  std::shared_ptr<IbusInput> input_method;
  std::optional<std::uint32_t> input_method_window;
  // Keys remapped for a single press; none without the X server's keymap.
  std::shared_ptr<KeycodeRemaps> keycode_remaps;
  // The one GL context of all windows, made with the first window; replaced
  // after a device loss.
  std::shared_ptr<gpu::GpuDevices> gpu_devices;
  // The windows that asked for a frame, waited on by the VSync thread.
  std::shared_ptr<FrameRequests> frame_requests;
  // Set by a window whose renderer resize failed; the VSync thread rebuilds.
  std::shared_ptr<std::atomic<bool>> devices_invalid { std::make_shared<std::atomic<bool>>(false) };
  // Every drawn frame's cost, where QUORVEL_FRAME_TIMES asks for it.
  std::shared_ptr<FrameTimingLog> frame_timing;
  bool verify_partial_repaint { false };
  // Set by a frame tick that found the device lost; the VSync thread
  // reports it and rebuilds.
  std::shared_ptr<std::atomic<bool>> device_lost { std::make_shared<std::atomic<bool>>(false) };
  // Whether frames must wait for the VSync thread's recovery.
  bool recovery_wanted() const { return *devices_invalid || *device_lost; }
};

// The SDL_SystemCursor of a cursor style; none hides the cursor.
std::optional<int> system_cursor_of_style(std::uint8_t style);
// Shows the cursor of a style over every window (main thread).
void show_cursor_style(PlatformShared& shared, std::uint8_t style);

class SdlPlatform final : public loom::platform::Platform, public std::enable_shared_from_this<SdlPlatform> {
 public:
  // Initialises SDL's video and events; an error when no video driver can
  // start (no display).
  static xstd::Result<std::shared_ptr<SdlPlatform>> create(SdlPlatformOptions options = {});
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // ---- Platform
  loom::executor::BackgroundExecutor background_executor() override { return m_shared->executors.background; }
  loom::executor::ForegroundExecutor foreground_executor() override { return m_shared->executors.foreground; }
  std::shared_ptr<loom::platform::PlatformDispatcher> dispatcher() override { return m_shared->dispatcher; }
  void run(xstd::UniqueFunction<void()> on_launch) override;
  void quit() override;
  void restart(std::optional<std::string> binary_path) override;
  std::string app_path() override;
  // Raises every shown window, the active one (or else the newest) last;
  // that one takes the keyboard when `ignoring_other_apps`.
  void activate(bool ignoring_other_apps) override;
  std::optional<loom::window::AnyWindowHandle> active_window() override;
  std::vector<std::shared_ptr<loom::platform::PlatformDisplay>> displays() override;
  std::shared_ptr<loom::platform::PlatformDisplay> primary_display() override;
  xstd::Result<std::unique_ptr<loom::platform::PlatformWindow>> open_window(loom::window::AnyWindowHandle handle,
                                                                             loom::platform::WindowParams params) override;
  // Made on first use; none (logged) when FreeType or fontconfig fail.
  std::shared_ptr<loom::text::PlatformTextSystem> text_system() override;
  loom::platform::KeyboardLayout keyboard_layout() override;
  std::shared_ptr<loom::keyboard::KeyboardMapper> keyboard_mapper() override;
  void set_cursor_style(std::uint8_t style) override;
  void set_clear_pending_input_callback(xstd::UniqueFunction<void()> callback) override;
  void set_action_availability_callback(xstd::UniqueFunction<bool(const loom::action::Action&)> callback) override;
  void set_menu_action_callback(xstd::UniqueFunction<void(const loom::action::Action&)> callback) override;
  void set_keyboard_layout_callback(xstd::UniqueFunction<void()> callback) override;
  void set_quit_callback(xstd::UniqueFunction<void()> callback) override;
  void set_menus(std::vector<loom::menu::Menu> menus, const loom::keymap::Keymap& keymap) override;
  std::vector<loom::menu::PlatformMenu> menus() override;
  void set_dock_menu(std::vector<loom::menu::Menu> menus) override;
  void post_menu_action(std::size_t index) override;
  // Kept only: no desktop here shows a jump list, so none is ever removed.
  loom::executor::Task<std::vector<RecentFolders>> update_jump_list(std::vector<loom::menu::Menu> menus,
                                                                    std::vector<RecentFolders> recent) override;
  std::optional<loom::platform::ClipboardItem> read_clipboard() override;
  void write_clipboard(loom::platform::ClipboardItem item) override;
  std::optional<loom::platform::ClipboardItem> read_primary_selection() override;
  void write_primary_selection(loom::platform::ClipboardItem item) override;
  xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> open_video(std::string_view url) override;
  scheduler::Receiver<loom::platform::PathsAnswer> prompt_for_paths(loom::platform::PathPromptOptions options) override;
  scheduler::Receiver<loom::platform::NewPathAnswer> prompt_for_new_path(
      std::filesystem::path directory, std::optional<std::string> suggested_name) override;
  void open_url(std::string_view url) override;
  void open_with_system(const std::filesystem::path& path) override;
  void reveal_path(const std::filesystem::path& path) override;
  loom::platform::WindowAppearance system_appearance() override;

  // ---- The loop
  // Runs `work` on the main thread and waits for it to finish. On the main
  // thread it runs at once. False when the loop has ended, or ends before
  // the work ran: a sender never waits past the quit.
  bool send_to_main_thread(xstd::UniqueFunction<void()> work);
  // Handles one SDL event as the loop does.
  void handle_event(const SDL_Event& event);
  // Handles the events already queued, without waiting; true when any was.
  bool pump_pending();
  bool quit_requested() const { return m_quit_requested; }
  std::uint64_t validation_number() const { return m_shared->validation_number; }
  const std::shared_ptr<PlatformShared>& shared() const { return m_shared; }
  SdlWindow* window_by_id(std::uint32_t sdl_window_id) const;
  // The dock items kept from set_dock_menu (no dock exists to show them).
  const std::vector<DockMenuItem>& dock_items() const { return m_dock_items; }
  // The jump list as it would be shown: dock tasks, then recent folders.
  std::vector<JumpListEntry> jump_list();

 private:
  class Pump;
  SdlPlatform(SdlPlatformOptions options);
  void handle_message(const SDL_Event& event);
  void run_sent_messages();
  void end_sent_messages();
  void frame_tick();
  void appearance_changed(loom::platform::WindowAppearance appearance);
  // The portal's first answer, taken (and waited for, bounded) by the first
  // that needs the appearance.
  void settle_appearance();
  void keymap_changed();
  // SDL's copy of an X event: a press of a keycode remapped for it.
  void handle_x_event(const SDL_Event& event);
  // Connects to the input method and the keymap's remaps, when there are.
  void start_typing_services();
  // The desktop's scale, followed while the program runs unless forced.
  void settle_scale();
  void scale_changed(float scale);
  // Reloads the keymap when the server renames its layouts as well.
  void watch_layout_names();
  X11Clipboard* clipboard();

  SdlPlatformOptions m_options;
  std::shared_ptr<PlatformShared> m_shared;
  std::optional<loom::platform::MainQueueReceiver> m_receiver;
  std::unique_ptr<Pump> m_pump;
  std::unique_ptr<VSyncThread> m_frame_clock;
  bool m_quit_requested { false };
  bool m_ran { false };
  // A key-down the window handled: SDL's text event that follows it is dropped.

  struct SentMessage;
  std::mutex m_sent_lock;
  std::deque<std::shared_ptr<SentMessage>> m_sent;
  bool m_loop_ended { false };


 public:
  static constexpr std::size_t kCursorStyles = std::tuple_size_v<decltype(PlatformShared::cursors)>;

 private:
  std::vector<loom::menu::PlatformMenu> m_menus;
  std::vector<DockMenuItem> m_dock_items;
  std::vector<RecentFolders> m_recent_folders;
  std::shared_ptr<loom::text::PlatformTextSystem> m_text_system;
  // The video and events subsystems, started by create and stopped last.
  std::optional<xsdl::Subsystem> m_sdl;
  std::unique_ptr<X11Clipboard> m_clipboard;
  bool m_clipboard_failed { false };
  std::unique_ptr<PortalSettings> m_portal;
  // Kept to the platform's end: a window opens without waiting for it.
  std::unique_ptr<gpu::DriverWarmUp> m_driver_warm_up;
  bool m_appearance_settled { false };
  std::unique_ptr<RootPropertyWatch> m_layout_names_watch;
  std::unique_ptr<RootPropertyWatch> m_resources_watch;

  xstd::UniqueFunction<void()> m_clear_pending_input;
  xstd::UniqueFunction<bool(const loom::action::Action&)> m_action_availability;
  xstd::UniqueFunction<void(const loom::action::Action&)> m_menu_action;
  xstd::UniqueFunction<void()> m_keyboard_layout_changed;
  xstd::UniqueFunction<void()> m_quit;
};

}  // namespace loom_linux::platform

#pragma once
// TestPlatform: the headless platform. Everything runs on the calling
// thread's loop: main-thread work through the real main-thread queue and
// its drain, background work and timers from in-memory queues, time from a
// virtual clock that only moves when a test advances it.
//
//   auto platform = std::make_shared<loom_testing::TestPlatform>();
//   ... spawn work ...
//   platform->run_until_parked();          // runs everything that is ready
//   platform->advance_clock(std::chrono::milliseconds(50));  // fires due timers

#include <cstdint>
#include <deque>
#include <functional>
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
#include "loom-testing/test_window.h"

namespace loom_testing {

class TestPlatform : public Platform, public std::enable_shared_from_this<TestPlatform> {
 public:
  // Custom messages of the platform's hidden message window.
  static constexpr std::uint32_t kRunQueued = 0x403;
  static constexpr std::uint32_t kMenuAction = 0x404;
  static constexpr std::uint32_t kKeyboardLayoutChanged = 0x406;
  static constexpr std::uint32_t kQuitMessage = 0x12;

  struct Message {
    std::uint32_t kind;
    std::uint64_t wparam;
    std::uint64_t lparam;
  };

  TestPlatform();
  ~TestPlatform() override;

  // ---- Platform
  executor::BackgroundExecutor background_executor() override { return m_executors.background; }
  executor::ForegroundExecutor foreground_executor() override { return m_executors.foreground; }
  std::shared_ptr<PlatformDispatcher> dispatcher() override { return m_dispatcher; }
  void run(xstd::UniqueFunction<void()> on_launch) override;
  void quit() override;
  void restart(std::optional<std::string> binary_path) override;
  std::string app_path() override { return "/usr/bin/quorvel-test"; }
  void activate(bool ignoring_other_apps) override { m_activations.push_back(ignoring_other_apps); }
  std::optional<window::AnyWindowHandle> active_window() override { return m_active_window; }
  std::vector<std::shared_ptr<PlatformDisplay>> displays() override { return m_displays; }
  std::shared_ptr<PlatformDisplay> primary_display() override {
    return m_displays.empty() ? nullptr : m_displays.front();
  }
  xstd::Result<std::unique_ptr<PlatformWindow>> open_window(window::AnyWindowHandle handle,
                                                             WindowParams params) override;
  void set_menus(std::vector<menu::Menu> menus, const keymap::Keymap& keymap) override;
  std::vector<menu::PlatformMenu> menus() override { return m_menus; }
  KeyboardLayout keyboard_layout() override { return m_keyboard_layout; }
  std::shared_ptr<text::PlatformTextSystem> text_system() override { return m_text_system; }
  // Tests that lay out text hand in a real text system before opening windows.
  void set_text_system(std::shared_ptr<text::PlatformTextSystem> text_system) { m_text_system = std::move(text_system); }
  void set_cursor_style(std::uint8_t style) override { m_cursor_style = style; }
  void set_clear_pending_input_callback(xstd::UniqueFunction<void()> callback) override;
  void set_action_availability_callback(xstd::UniqueFunction<bool(const action::Action&)> callback) override;
  void set_menu_action_callback(xstd::UniqueFunction<void(const action::Action&)> callback) override;
  void set_keyboard_layout_callback(xstd::UniqueFunction<void()> callback) override;
  void set_quit_callback(xstd::UniqueFunction<void()> callback) override;
  std::optional<ClipboardItem> read_clipboard() override;
  void write_clipboard(ClipboardItem item) override;
  // A primary selection only for tests that turn it on.
  std::optional<ClipboardItem> read_primary_selection() override;
  void write_primary_selection(ClipboardItem item) override;
  void set_has_primary_selection(bool has) { m_has_primary_selection = has; }
  xstd::Result<std::shared_ptr<VideoPlayback>> open_video(std::string_view url) override;
  scheduler::Receiver<PathsAnswer> prompt_for_paths(PathPromptOptions options) override;
  scheduler::Receiver<NewPathAnswer> prompt_for_new_path(std::filesystem::path directory,
                                                         std::optional<std::string> suggested_name) override;
  void open_url(std::string_view url) override;
  void open_with_system(const std::filesystem::path& path) override;
  void reveal_path(const std::filesystem::path& path) override;
  WindowAppearance system_appearance() override { return m_appearance; }

  // ---- Driving the loop
  // Handles messages, runs background work and due timers until nothing is
  // left to do. Stops the program if it never settles.
  void run_until_parked();
  // Runs until parked, moves the virtual clock on, then runs until parked again.
  void advance_clock(Duration delta);
  // The frame clock over `span` of virtual time: at each refresh the clock
  // moves on and every window that asked for a frame since the last one
  // gets one frame request, as the VSync thread paces them.
  void advance_frames(Duration span, Duration refresh = std::chrono::nanoseconds(16'666'667));
  // Moves the virtual clock only (a task that takes time).
  void advance_clock_without_running(Duration delta) { m_now += delta; }
  Instant now() const { return m_now; }
  // Handles queued messages until none is left; true when any was handled.
  bool pump_messages();
  // Handles the first queued message; false when there was none.
  bool pump_one_message();
  // The message loop has ended: runs the quit hook (once).
  void finish_run();
  // Drops all queued work, timers and messages; later work is dropped at once.
  void shutdown();

  // ---- Test controls
  // The clipboard's contents as another program left them (several kinds
  // at once); a read takes the image, else the paths, else the text.
  void set_clipboard_contents(ClipboardItem item) { m_clipboard = std::move(item); }
  const ClipboardItem& clipboard_contents() const { return m_clipboard; }
  // How open_video opens a source (a fake engine, or the real decoder);
  // without one it fails as a platform without video does.
  using VideoOpener = std::function<xstd::Result<std::shared_ptr<VideoPlayback>>(std::string_view url)>;
  void set_video_opener(VideoOpener opener) { m_video_opener = std::move(opener); }
  // What the shell was asked to do, in order.
  struct ShellRequest {
    enum class Kind : std::uint8_t { OpenUrl, OpenWithSystem, RevealPath };
    Kind kind;
    std::string target;
    friend bool operator==(const ShellRequest&, const ShellRequest&) = default;
  };
  const std::vector<ShellRequest>& shell_requests() const { return m_shell_requests; }
  // The dialogs that were opened, in order; each takes the next scripted
  // answer of its kind, or none (cancelled) when none is left.
  struct DialogRequest {
    std::optional<PathPromptOptions> open;  // absent for a save dialog
    std::filesystem::path directory;
    std::optional<std::string> suggested_name;
  };
  const std::vector<DialogRequest>& dialog_requests() const { return m_dialog_requests; }
  void script_paths_answer(PathsAnswer answer) { m_paths_answers.push_back(std::move(answer)); }
  void script_new_path_answer(NewPathAnswer answer) { m_new_path_answers.push_back(std::move(answer)); }
  void set_system_appearance(WindowAppearance appearance) { m_appearance = appearance; }
  // The open test window of the handle, or null.
  TestPlatformWindow* window(window::AnyWindowHandle handle) const;
  void register_window(window::AnyWindowHandle handle, TestPlatformWindow* window);
  void unregister_window(window::AnyWindowHandle handle, TestPlatformWindow* window);
  // The next open_window fails with this text.
  void fail_next_open(std::string error) { m_fail_next_open = std::move(error); }
  // Windows opened from now on keep native tabs (TestWindowTabs); none
  // (the default) answer as a platform without tabs.
  void set_window_tabs(std::optional<TestWindowTabs> tabs) { m_window_tabs = std::move(tabs); }
  const std::optional<TestWindowTabs>& window_tabs() const { return m_window_tabs; }
  void set_displays(std::vector<std::shared_ptr<PlatformDisplay>> displays) { m_displays = std::move(displays); }
  std::size_t opened_windows() const { return m_opened; }
  void post_message(Message message);
  std::uint64_t validation_number() const { return m_validation_number; }
  void set_keyboard_layout(KeyboardLayout layout);  // posts the change message
  void set_active_window(std::optional<window::AnyWindowHandle> handle) { m_active_window = handle; }
  bool quit_requested() const { return m_quit_requested; }
  std::optional<std::string> restart_path() const { return m_restart_path; }
  bool restarted() const { return m_restarted; }
  // The activation requests, each with its ignoring_other_apps.
  const std::vector<bool>& activations() const { return m_activations; }
  std::size_t pending_background() const;
  std::size_t pending_timers() const;
  std::size_t main_queue_len() const { return m_receiver ? m_receiver->len() : 0; }
  bool wake_pending() const { return m_dispatcher->pending().load(); }
  std::size_t wake_messages_posted() const { return m_wake_posts; }
  // How often a drain used up its 10 ms budget.
  std::size_t budget_hits() const { return m_budget_hits; }
  MainQueueReceiver& receiver() { return *m_receiver; }
  std::uint8_t cursor_style() const { return m_cursor_style; }
  // Hooks, for tests that play the platform's part.
  xstd::UniqueFunction<void()>& clear_pending_input_callback() { return m_clear_pending_input; }
  xstd::UniqueFunction<bool(const action::Action&)>& action_availability_callback() { return m_action_availability; }
  xstd::UniqueFunction<void(const action::Action&)>& menu_action_callback() { return m_menu_action; }

 private:
  class Ports;
  friend class Ports;
  void handle_message(const Message& message);
  bool run_background_once();
  bool fire_due_timers();
  bool has_queued_work() const;

  std::thread::id m_main_thread { std::this_thread::get_id() };
  std::shared_ptr<Ports> m_ports_holder;
  std::uint64_t m_validation_number;
  Instant m_now { std::chrono::steady_clock::time_point {} + std::chrono::hours(1) };
  std::shared_ptr<QueueDispatcher> m_dispatcher;
  executor::Executors m_executors;
  std::optional<MainQueueReceiver> m_receiver;
  // Wakes, pool work and timers may come from any thread.
  mutable std::mutex m_queues_lock;
  std::deque<Message> m_messages;
  std::deque<std::pair<Runnable, Priority>> m_background;
  struct Timer {
    Instant due;
    std::uint64_t sequence;
    Runnable runnable;
  };
  std::vector<Timer> m_timers;
  std::uint64_t m_timer_sequence { 0 };
  bool m_shut_down { false };
  bool m_quit_requested { false };
  bool m_finished { false };
  std::size_t m_wake_posts { 0 };
  std::size_t m_budget_hits { 0 };
  std::optional<window::AnyWindowHandle> m_active_window;
  std::vector<std::shared_ptr<PlatformDisplay>> m_displays;
  std::vector<std::pair<window::AnyWindowHandle, TestPlatformWindow*>> m_windows;
  std::optional<TestWindowTabs> m_window_tabs;
  std::optional<std::string> m_fail_next_open;
  std::size_t m_opened { 0 };
  std::vector<menu::PlatformMenu> m_menus;
  KeyboardLayout m_keyboard_layout { "00000409", "US" };
  std::shared_ptr<text::PlatformTextSystem> m_text_system;
  std::uint8_t m_cursor_style { 0 };
  std::optional<std::string> m_restart_path;
  bool m_restarted { false };
  std::vector<bool> m_activations;

  ClipboardItem m_clipboard;
  bool m_has_primary_selection { false };
  std::optional<ClipboardItem> m_primary_selection;
  VideoOpener m_video_opener;
  std::vector<ShellRequest> m_shell_requests;
  std::vector<DialogRequest> m_dialog_requests;
  std::deque<PathsAnswer> m_paths_answers;
  std::deque<NewPathAnswer> m_new_path_answers;
  WindowAppearance m_appearance { WindowAppearance::Light };

  xstd::UniqueFunction<void()> m_clear_pending_input;
  xstd::UniqueFunction<bool(const action::Action&)> m_action_availability;
  xstd::UniqueFunction<void(const action::Action&)> m_menu_action;
  xstd::UniqueFunction<void()> m_keyboard_layout_changed;
  xstd::UniqueFunction<void()> m_quit;
};

}  // namespace loom_testing

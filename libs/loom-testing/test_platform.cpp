#include "loom-testing/test_platform.h"

#include <algorithm>

#include "loom/platform/task_timings.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom_testing {

class TestPlatform::Ports final : public DispatcherPorts, public PumpPorts {
 public:
  explicit Ports(TestPlatform* platform) : m_platform(platform) {}
  void detach() { m_platform = nullptr; }

  // DispatcherPorts
  bool post_wake(std::uint64_t validation_number) override {
    if (!m_platform) return false;
    std::lock_guard guard(m_platform->m_queues_lock);
    if (m_platform->m_shut_down) return false;
    m_platform->m_messages.push_back({kRunQueued, validation_number, 0});
    ++m_platform->m_wake_posts;
    return true;
  }
  void run_on_pool(Runnable runnable, Priority priority) override {
    if (!m_platform) return;
    std::lock_guard guard(m_platform->m_queues_lock);
    if (m_platform->m_shut_down) return;  // dropped
    m_platform->m_background.emplace_back(std::move(runnable), priority);
  }
  void run_after(Duration delay, Runnable runnable) override {
    if (!m_platform) return;
    std::lock_guard guard(m_platform->m_queues_lock);
    if (m_platform->m_shut_down) return;
    m_platform->m_timers.push_back({m_platform->m_now + delay, m_platform->m_timer_sequence++, std::move(runnable)});
  }

  // Both
  Instant now() const override {
    if (!m_platform) return Instant {};
    std::lock_guard guard(m_platform->m_queues_lock);
    return m_platform->m_now;
  }

  // PumpPorts: the test loop has no paint or input messages of its own.
  void pump_paint_message() override {}
  void pump_input_messages() override {}
  bool repost_wake() override { return post_wake(m_platform ? m_platform->m_validation_number : 0); }

 private:
  TestPlatform* m_platform;
};

TestPlatform::TestPlatform() : m_validation_number(random_validation_number()) {
  auto [sender, receiver] = main_queue();
  auto ports = std::make_shared<Ports>(this);
  m_ports_holder = ports;
  m_dispatcher = std::make_shared<QueueDispatcher>(std::move(sender), m_main_thread, m_validation_number, ports);
  m_receiver.emplace(std::move(receiver));
  m_executors = executor::make_executors(m_dispatcher);
}

TestPlatform::~TestPlatform() {
  shutdown();
  if (m_ports_holder) m_ports_holder->detach();
}

void TestPlatform::shutdown() {
  // Dropping work may wake further tasks, whose runs are dropped at once.
  for (int round = 0; round < 1000; ++round) {
    std::deque<std::pair<Runnable, Priority>> background;
    std::vector<Timer> timers;
    {
      std::lock_guard guard(m_queues_lock);
      m_shut_down = true;
      background = std::move(m_background);
      timers = std::move(m_timers);
      m_background.clear();
      m_timers.clear();
      m_messages.clear();
    }
    std::optional<MainQueueReceiver> receiver = std::move(m_receiver);
    m_receiver.reset();
    const bool had_work = !background.empty() || !timers.empty() || (receiver && receiver->len() > 0);
    background.clear();
    timers.clear();
    receiver.reset();  // the last receiver drops what is queued
    if (!had_work && !has_queued_work()) return;
  }
}

void TestPlatform::run(xstd::UniqueFunction<void()> on_launch) {
  on_launch();
  for (int spins = 0; !m_quit_requested; ++spins) {
    if (spins > 1'000'000) xstd::panic("test platform run loop never quit");
    run_until_parked();
    if (m_quit_requested) break;
    if (!has_queued_work()) break;  // nothing can wake it
  }
  finish_run();
}

bool TestPlatform::has_queued_work() const {
  std::lock_guard guard(m_queues_lock);
  return !m_background.empty() || !m_timers.empty() || !m_messages.empty();
}

void TestPlatform::post_message(Message message) {
  std::lock_guard guard(m_queues_lock);
  m_messages.push_back(message);
}

std::size_t TestPlatform::pending_background() const {
  std::lock_guard guard(m_queues_lock);
  return m_background.size();
}

std::size_t TestPlatform::pending_timers() const {
  std::lock_guard guard(m_queues_lock);
  return m_timers.size();
}

void TestPlatform::finish_run() {
  if (m_finished) return;
  m_finished = true;
  if (auto callback = std::move(m_quit)) callback();
}

void TestPlatform::quit() {
  // As a main-thread task, so the loop ends after the caller returns.
  m_executors.foreground
      .spawn([](TestPlatform* self) -> executor::Task<void> {
        self->post_message({kQuitMessage, 0, 0});
        co_return;
      }(this))
      .detach();
}

void TestPlatform::restart(std::optional<std::string> binary_path) {
  m_restart_path = std::move(binary_path);
  m_restarted = true;
}

xstd::Result<std::unique_ptr<PlatformWindow>> TestPlatform::open_window(window::AnyWindowHandle handle,
                                                                       WindowParams params) {
  if (m_fail_next_open) return xstd::error(*std::exchange(m_fail_next_open, std::nullopt));
  ++m_opened;
  return std::unique_ptr<PlatformWindow>(std::make_unique<TestPlatformWindow>(*this, handle, std::move(params)));
}

void TestPlatform::set_menus(std::vector<menu::Menu> menus, const keymap::Keymap&) {
  std::vector<menu::PlatformMenu> converted;
  for (auto& menu : menus) converted.push_back(menu::into_platform_menu(std::move(menu)));
  m_menus = std::move(converted);
}

TestPlatformWindow* TestPlatform::window(window::AnyWindowHandle handle) const {
  for (const auto& [h, w] : m_windows)
    if (h == handle) return w;
  return nullptr;
}

void TestPlatform::register_window(window::AnyWindowHandle handle, TestPlatformWindow* window) {
  m_windows.emplace_back(handle, window);
}

void TestPlatform::unregister_window(window::AnyWindowHandle handle, TestPlatformWindow* window) {
  std::erase_if(m_windows, [&](const auto& entry) { return entry.first == handle && entry.second == window; });
}

void TestPlatform::set_keyboard_layout(KeyboardLayout layout) {
  m_keyboard_layout = std::move(layout);
  post_message({kKeyboardLayoutChanged, m_validation_number, 0});
}

void TestPlatform::set_clear_pending_input_callback(xstd::UniqueFunction<void()> callback) {
  m_clear_pending_input = std::move(callback);
}
void TestPlatform::set_action_availability_callback(xstd::UniqueFunction<bool(const action::Action&)> callback) {
  m_action_availability = std::move(callback);
}
void TestPlatform::set_menu_action_callback(xstd::UniqueFunction<void(const action::Action&)> callback) {
  m_menu_action = std::move(callback);
}
void TestPlatform::set_keyboard_layout_callback(xstd::UniqueFunction<void()> callback) {
  m_keyboard_layout_changed = std::move(callback);
}
void TestPlatform::set_quit_callback(xstd::UniqueFunction<void()> callback) { m_quit = std::move(callback); }

void TestPlatform::handle_message(const Message& message) {
  switch (message.kind) {
    case kRunQueued:
      if (!check_validation_number(message.kind, message.wparam, m_validation_number)) return;
      if (m_receiver && drain_main_queue(*m_receiver, m_dispatcher->pending(), *m_ports_holder) ==
                            DrainOutcome::BudgetReached)
        ++m_budget_hits;
      return;
    case kKeyboardLayoutChanged:
      if (!check_validation_number(message.kind, message.wparam, m_validation_number)) return;
      if (auto callback = std::move(m_keyboard_layout_changed)) {
        callback();
        if (!m_keyboard_layout_changed) m_keyboard_layout_changed = std::move(callback);
      }
      return;
    case kQuitMessage:
      m_quit_requested = true;
      return;
    default:
      return;
  }
}

bool TestPlatform::pump_one_message() {
  Message message;
  {
    std::lock_guard guard(m_queues_lock);
    if (m_messages.empty() || m_quit_requested) return false;
    message = m_messages.front();
    m_messages.pop_front();
  }
  handle_message(message);
  return true;
}

bool TestPlatform::pump_messages() {
  bool handled = false;
  while (pump_one_message()) handled = true;
  return handled;
}

bool TestPlatform::run_background_once() {
  std::optional<Runnable> runnable;
  {
    std::lock_guard guard(m_queues_lock);
    if (m_background.empty()) return false;
    runnable.emplace(std::move(m_background.front().first));
    m_background.pop_front();
  }
  run_with_timing(std::move(*runnable));
  return true;
}

bool TestPlatform::fire_due_timers() {
  bool fired = false;
  for (;;) {
    std::optional<Runnable> runnable;
    {
      std::lock_guard guard(m_queues_lock);
      auto due = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
      });
      if (due == m_timers.end() || due->due > m_now) return fired;
      runnable.emplace(std::move(due->runnable));
      m_timers.erase(due);
    }
    runnable->run();
    fired = true;
  }
}

void TestPlatform::run_until_parked() {
  for (int rounds = 0;; ++rounds) {
    if (rounds > 1'000'000) xstd::panic("test platform never parked");
    bool progress = pump_messages();
    progress = run_background_once() || progress;
    progress = fire_due_timers() || progress;
    if (!progress || m_quit_requested) return;
  }
}

void TestPlatform::advance_clock(Duration delta) {
  run_until_parked();  // what is ready runs at the current time
  {
    std::lock_guard guard(m_queues_lock);
    m_now += delta;
  }
  run_until_parked();
}

void TestPlatform::advance_frames(Duration span, Duration refresh) {
  for (Duration passed {}; passed + refresh <= span; passed += refresh) {
    advance_clock(refresh);
    std::vector<window::AnyWindowHandle> asked;
    for (const auto& [handle, window] : m_windows) {
      if (window->frame_asked()) asked.push_back(handle);
    }
    // A frame may close windows: look each one up again.
    for (const auto& handle : asked) {
      if (TestPlatformWindow* window = this->window(handle)) window->simulate_frame();
    }
  }
  run_until_parked();
}

// ---- Clipboard: a map of kinds, read in the order image, paths, text.

std::optional<ClipboardItem> TestPlatform::read_clipboard() {
  for (std::size_t kind : {std::size_t(1), std::size_t(2), std::size_t(0)}) {
    for (const ClipboardEntry& entry : m_clipboard.entries) {
      if (entry.index() == kind) return ClipboardItem {{entry}};
    }
  }
  return std::nullopt;
}

void TestPlatform::write_clipboard(ClipboardItem item) {
  m_clipboard.entries.clear();
  if (item.entries.empty()) return;
  // File lists are read from the clipboard, never written to it.
  if (std::holds_alternative<ClipboardPaths>(item.entries.front())) return;
  m_clipboard.entries.push_back(std::move(item.entries.front()));
}

std::optional<ClipboardItem> TestPlatform::read_primary_selection() {
  if (!m_has_primary_selection || !m_primary_selection) return std::nullopt;
  return m_primary_selection;
}

void TestPlatform::write_primary_selection(ClipboardItem item) {
  if (m_has_primary_selection) m_primary_selection = std::move(item);
}

// ---- Video: through the test's opener.

xstd::Result<std::shared_ptr<VideoPlayback>> TestPlatform::open_video(std::string_view url) {
  if (!m_video_opener) return Platform::open_video(url);
  return m_video_opener(url);
}

// ---- Dialogs and shell: recorded; dialogs answer from the script.

scheduler::Receiver<PathsAnswer> TestPlatform::prompt_for_paths(PathPromptOptions options) {
  m_dialog_requests.push_back({std::move(options), {}, std::nullopt});
  auto [sender, receiver] = scheduler::oneshot<PathsAnswer>();
  PathsAnswer answer = std::optional<std::vector<std::filesystem::path>>();
  if (!m_paths_answers.empty()) {
    answer = std::move(m_paths_answers.front());
    m_paths_answers.pop_front();
  }
  sender.send(std::move(answer));
  return std::move(receiver);
}

scheduler::Receiver<NewPathAnswer> TestPlatform::prompt_for_new_path(std::filesystem::path directory,
                                                                     std::optional<std::string> suggested_name) {
  m_dialog_requests.push_back({std::nullopt, std::move(directory), std::move(suggested_name)});
  auto [sender, receiver] = scheduler::oneshot<NewPathAnswer>();
  NewPathAnswer answer = std::optional<std::filesystem::path>();
  if (!m_new_path_answers.empty()) {
    answer = std::move(m_new_path_answers.front());
    m_new_path_answers.pop_front();
  }
  sender.send(std::move(answer));
  return std::move(receiver);
}

void TestPlatform::open_url(std::string_view url) {
  if (url.empty()) return;
  m_shell_requests.push_back({ShellRequest::Kind::OpenUrl, std::string(url)});
}

void TestPlatform::open_with_system(const std::filesystem::path& path) {
  if (path.empty()) return;
  m_shell_requests.push_back({ShellRequest::Kind::OpenWithSystem, path.string()});
}

void TestPlatform::reveal_path(const std::filesystem::path& path) {
  if (path.empty()) return;
  m_shell_requests.push_back({ShellRequest::Kind::RevealPath, path.string()});
}

}  // namespace loom_testing

#include "app/rt/main_routine.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/app_folders.h"
#include "app/rt/move_old_folders.h"
#include "loom/app/app.h"
#include "scheduler/channel.h"
#include "xcrash-reporter/xinit.h"
#include "xdirs/xdirs.h"
#include "xlog/log_file.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xsession-bus/session_bus.h"

namespace quorvel_ai_chat::app::rt {

namespace {

void on_fatal_signal(int signal) {
  static constexpr char kText[] = "fatal signal on the main thread (stack overflow or bad access)\n";
  (void)::write(STDERR_FILENO, kText, sizeof kText - 1);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// The reserve stays for the life of the process.
void install_stack_reserve() {
  static std::vector<char> reserve(std::max<std::size_t>(kStackReserve, static_cast<std::size_t>(SIGSTKSZ)));
  stack_t stack {};
  stack.ss_sp = reserve.data();
  stack.ss_size = reserve.size();
  if (::sigaltstack(&stack, nullptr) != 0) return;
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGSEGV, &action, nullptr);
  ::sigaction(SIGBUS, &action, nullptr);
}

constexpr std::string_view kRoutineTarget = "quorvel_ai_chat::app::rt::main_routine";

// Every log line also goes to the log file, in a private folder.
void keep_log_file() {
  const auto file = log_file();
  if (!file) return;
  std::error_code ec;
  xdirs::make_private_dir(file->parent_path(), ec);
  if (ec) {
    XLOG_ERROR(kRoutineTarget, "the log is not kept in a file: unable to make {}: {}", file->parent_path().string(),
               ec.message());
    return;
  }
  if (auto opened = xlog::log_to_file(*file); !opened) {
    XLOG_ERROR(kRoutineTarget, "the log is not kept in a file: {}", opened.error().message());
  }
}

// A later start's request shows the chat window (restored when minimised,
// raised, with the keyboard), then answers. The requests come from the
// instance's thread, through a channel to the main thread.
void show_on_request(loom::app::App& app, SingleInstance& instance, loom::app::AnyWindowHandle chat_window) {
  auto [sender, receiver] = scheduler::channel<ShowRequest>();
  instance.serve([sender = std::move(sender)](ShowRequest request) mutable { sender.send(std::move(request)); });
  app.foreground_executor()
      .spawn([](loom::app::AsyncApp app, scheduler::ChannelReceiver<ShowRequest> requests,
                loom::app::AnyWindowHandle chat_window) -> scheduler::Task<void> {
        while (auto request = co_await requests.next()) {
          const auto shown = app.update([&](loom::app::App& cx) {
            cx.platform().activate(true);
            (void)cx.update_window(chat_window, [](loom::window::Window& window, loom::app::App&) {
              if (auto* platform_window = window.platform_window()) platform_window->activate();
            });
          });
          if (shown.ok()) request->shown();
        }
      }(app.to_async(), std::move(receiver), chat_window))
      .detach();
}

}  // namespace

void stderr_failure_box(std::string_view caption, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(), static_cast<int>(message.size()),
               message.data());
}

int main_routine(PlatformFactory factory, FailureBox failure_box, InitOptions options, SingleInstance* instance) {
  xlog::init();
  move_old_folders();
  auto crash_guard = xcrash_reporter::init({"0.15.0", ""});

  auto platform = factory();
  if (platform.is_error()) {
    failure_box("Failed to launch", platform.error().display());
    return kLaunchFailureStatus;
  }
  std::shared_ptr<loom::platform::Platform> shared_platform = std::move(platform).value();
  auto cell = loom::app::AppCell::create(shared_platform);
  std::optional<xstd::Error> start_failure;
  shared_platform->run([&cell, &options, &start_failure, instance] {
    auto borrow = cell->borrow_mut();
    auto started = init_app(borrow.app(), std::move(options));
    if (started.ok()) {
      if (instance) show_on_request(borrow.app(), *instance, started.value().chat_window);
      return;
    }
    // Nothing was opened: the loop ends at once, with the quit hooks of the
    // steps that ran, and the box is shown once all is down.
    start_failure = std::move(started).error();
    borrow.app().quit();
  });
  // The runtime's work ends or is cut off while the platform's executors
  // still take the wake-ups. The application then holds the platform's last
  // reference, so the tasks still queued there go with the platform, before
  // the application's entity table.
  {
    auto borrow = cell->borrow_mut();
    xruntime::drain(borrow.app());
  }
  shared_platform.reset();
  cell.reset();
  crash_guard.reset();
  if (start_failure) {
    failure_box("Failed to launch", start_failure->display());
    return kLaunchFailureStatus;
  }
  return 0;
}

int main_entry(PlatformFactory factory, FailureBox failure_box) {
  install_stack_reserve();
  ::pthread_setname_np(::pthread_self(), "main");
  // Before any thread and any library reaches for the session bus: without
  // one, none may start one.
  xsession_bus::settle_address();
  xlog::init();
  keep_log_file();
  // Before the old folders move and anything opens the database: a later
  // start on the same folder hands over and ends.
  const std::filesystem::path folder = data_dir();
  std::unique_ptr<SingleInstance> instance;
  // A holder that ends while it is asked frees the folder: claimed again.
  for (int round = 0; round < 3; ++round) {
    auto claimed = SingleInstance::claim(folder);
    if (!claimed) {
      XLOG_ERROR(kRoutineTarget, "a second start on this data folder is not kept from it: {}",
                 claimed.error().message());
      break;
    }
    instance = std::move(*claimed);
    if (instance) break;
    const HandOver handed = hand_over(folder, kHandOverBound);
    if (handed.outcome == HandOver::Outcome::FolderFree) continue;
    if (handed.outcome == HandOver::Outcome::Failed) {
      std::fprintf(stderr, "Quorvel AI Chat is already running on %s, but %s\n", folder.c_str(),
                   handed.failure.c_str());
    }
    std::fflush(stdout);
    return handed.outcome == HandOver::Outcome::Shown ? 0 : kHandOverFailureStatus;
  }
  int status = main_routine(std::move(factory), std::move(failure_box), {}, instance.get());
  instance.reset();
  std::fflush(stdout);
  return status;
}

}  // namespace quorvel_ai_chat::app::rt

#include "app/rt/main_routine.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/rt/move_old_folders.h"
#include "loom/app/app.h"
#include "xcrash-reporter/xinit.h"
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

}  // namespace

void stderr_failure_box(std::string_view caption, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(), static_cast<int>(message.size()),
               message.data());
}

int main_routine(PlatformFactory factory, FailureBox failure_box, InitOptions options) {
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
  shared_platform->run([&cell, &options, &start_failure] {
    auto borrow = cell->borrow_mut();
    auto started = init_app(borrow.app(), std::move(options));
    if (started.ok()) return;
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
  int status = main_routine(std::move(factory), std::move(failure_box));
  std::fflush(stdout);
  return status;
}

}  // namespace quorvel_ai_chat::app::rt

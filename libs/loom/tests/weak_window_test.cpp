/*
 * Checks what update_for_window_proc does with a message when the target window is open, when it
 * is closed, and when the whole application is gone. The tests build a WeakWindow from an async
 * context and a window handle, then record what ran. The first two also log a deferred effect,
 * because the flush is expected whether or not the callback runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/app/weak_window.h"
#include "loom-testing/test_app_context.h"

namespace loom::tests {

namespace {
struct Message {
  int code;
};

window::AnyWindowHandle open_empty_window(loom_testing::TestAppContext& cx) {
  return cx.update([](app::App& app) {
    window::WindowBuilder builder;
    builder.build_root_view = [](window::Window&, app::App&) -> window::Window::Renderer { return {}; };
    return app.open_window(std::move(builder)).value();
  });
}
}  // namespace

TEST(WeakWindow, AMessageRunsOnItsWindowAndTheEffectsItQueuedAreFlushed) {
  loom_testing::TestAppContext cx;
  auto handle = open_empty_window(cx);
  app::WeakWindow weak {cx.to_async(), handle};
  std::vector<std::string> log;
  weak.update_for_window_proc(
      [&](const Message& m, window::Window& w, app::App& app) {
        log.push_back("message " + std::to_string(m.code) + (w.handle() == handle ? " on its window" : ""));
        // Logged after the message although queued inside its callback, and before the check,
        // which shows that the flush happens within update_for_window_proc.
        app.defer([&](app::App&) { log.push_back("deferred"); });
      },
      Message {7});
  EXPECT_EQ(log, (std::vector<std::string> {"message 7 on its window", "deferred"}));
}

TEST(WeakWindow, AMessageForAClosedWindowRunsNothingButStillFlushesTheEffects) {
  loom_testing::TestAppContext cx;
  auto handle = open_empty_window(cx);
  app::WeakWindow weak {cx.to_async(), handle};
  cx.update([&](app::App& app) { app.update_window(handle, [](window::Window& w, app::App&) { w.remove_window(); }).value(); });
  std::vector<std::string> log;
  // Queued outside any update, as work of the platform might leave it.
  cx.cell()->app_unchecked().defer([&](app::App&) { log.push_back("deferred"); });
  // No other update stands between the defer and the check, so the logged entry shows that this
  // call flushed the queue while dropping its callback.
  weak.update_for_window_proc([&](const Message&, window::Window&, app::App&) { log.push_back("message"); },
                              Message {1});
  EXPECT_EQ(log, (std::vector<std::string> {"deferred"}));
}

TEST(WeakWindow, AMessageAfterTheApplicationWasReleasedTouchesNothing) {
  // Declared outside the inner scope so that it outlives the context, which is destroyed at the
  // closing brace.
  std::optional<app::WeakWindow> weak;
  {
    loom_testing::TestAppContext cx;
    weak = app::WeakWindow {cx.to_async(), open_empty_window(cx)};
  }
  bool ran = false;
  weak->update_for_window_proc([&](const Message&, window::Window&, app::App&) { ran = true; }, Message {1});
  EXPECT_FALSE(ran);
}

}  // namespace loom::tests

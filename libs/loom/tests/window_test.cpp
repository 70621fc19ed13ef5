/*
 * Checks how windows are placed, opened, redrawn, closed and released, with an App running on the
 * test platform. The tests drive the app through cx.update and then look at the outcome either
 * from the platform side, through cx.platform(), or from the app side, by window handle or id.
 * Observers and redraws caused by an update have run by the time it returns, so a check can
 * directly follow the update that caused them. Tests that count redraws take the count before the
 * change and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/app/app.h"
#include "loom/app/app_manager.h"
#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"

namespace loom::tests {

using app::App;
using app::Context;
using entity::Entity;
using geometry::px;
using platform::WindowBounds;
using platform::WindowBoundsKind;
using window::Window;
using window::WindowBuilder;

// A minimal entity; only the redraw test looks at the value.
struct Doc {
  int value = 0;
};

// Both closures hold the same shared renderer, so it outlives this call and the builder. With the
// default empty renderer the window still gets a root view, but one that draws nothing.
WindowBuilder builder_with(Window::Renderer renderer = {}) {
  WindowBuilder builder;
  auto shared = std::make_shared<Window::Renderer>(std::move(renderer));
  builder.build_root_view = [shared](Window&, App&) -> Window::Renderer {
    return [shared](Window& w, App& app) {
      if (*shared) (*shared)(w, app);
    };
  };
  return builder;
}

// value() takes the handle out of the result, so this helper is for opens that are expected to
// succeed; the test of a refused open queues its requests instead.
window::AnyWindowHandle open(loom_testing::TestAppContext& cx, WindowBuilder builder) {
  return cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
}

geometry::Bounds<geometry::Pixels> bounds_at(float x, float y, float w, float h) {
  return {{px(x), px(y)}, {px(w), px(h)}};
}

TEST(Windows, DefaultPlacementKeepsTheNewWindowOnTheWorkArea) {
  struct Case {
    const char* name;
    std::optional<geometry::Bounds<geometry::Pixels>> display;  // full bounds = visible bounds
    std::optional<geometry::Bounds<geometry::Pixels>> active;
    geometry::Bounds<geometry::Pixels> expected;
  };
  // With a display alone, 1024x768 is centred and moved by 25: x = (1920 - 1024) / 2 + 25 = 473
  // and y = (1080 - 768) / 2 + 25 = 181. With an active window, its rectangle is the start: 1000 +
  // 900 + 25 = 1925 passes the right edge at 1920, so x becomes 0 while y stays 100, without the
  // 25. Likewise 500 + 570 + 25 = 1095 passes the bottom edge at 1080, so y becomes 0 and x stays.
  const Case cases[] = {
      {"no display, no active window", std::nullopt, std::nullopt, bounds_at(0, 0, 1024, 768)},
      {"display default bounds, offset", bounds_at(0, 0, 1920, 1080), std::nullopt, bounds_at(473, 181, 1024, 768)},
      {"over the right edge only", bounds_at(0, 0, 1920, 1080), bounds_at(1000, 100, 900, 500), bounds_at(0, 100, 900, 500)},
      {"over the bottom edge only", bounds_at(0, 0, 1920, 1080), bounds_at(100, 500, 900, 570), bounds_at(100, 0, 900, 570)},
      {"over both edges", bounds_at(0, 0, 1920, 1080), bounds_at(1000, 500, 900, 570), bounds_at(0, 0, 900, 570)},
  };
  for (const auto& c : cases) {
    loom_testing::TestAppContext cx;
    if (c.display)
      cx.platform().set_displays({std::make_shared<loom_testing::TestDisplay>(platform::DisplayId {1}, *c.display, *c.display)});
    // The active window gets explicit bounds, so its own placement doesn't depend on the rule
    // under test.
    if (c.active) {
      auto builder = builder_with();
      builder.window_bounds = WindowBounds {WindowBoundsKind::Windowed, *c.active};
      cx.platform().set_active_window(open(cx, std::move(builder)));
    }
    auto handle = open(cx, builder_with());
    auto* window = cx.platform().window(handle);
    // A fatal check, since the next line dereferences the pointer; it ends the whole test, not
    // just this case.
    ASSERT_NE(window, nullptr) << c.name;
    EXPECT_EQ(window->params().bounds, c.expected) << c.name;
  }
}

TEST(Windows, AMaximisedActiveWindowGivesItsRestoreBoundsAndKind) {
  loom_testing::TestAppContext cx;
  auto builder = builder_with();
  builder.window_bounds = WindowBounds {WindowBoundsKind::Maximized, bounds_at(10, 10, 500, 400)};
  auto first = open(cx, std::move(builder));
  EXPECT_EQ(cx.platform().window(first)->bounds().kind, WindowBoundsKind::Maximized);
  cx.platform().set_active_window(first);
  auto second = open(cx, builder_with());
  // The new window starts from the restore rectangle, not the maximised size: 10 + 25 = 35 on both
  // axes, with 500x400 kept. It takes over the Maximized kind as well.
  EXPECT_EQ(cx.platform().window(second)->params().bounds, bounds_at(35, 35, 500, 400));
  EXPECT_EQ(cx.platform().window(second)->bounds().kind, WindowBoundsKind::Maximized);
}

TEST(Windows, QueuedRequestsOpenNewestFirstAndARefusalStopsNoOther) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  std::vector<int> order;
  // Refuses one open only. Requests are served newest first, so it hits i = 2, whose root view is
  // then never built, and 1 and 0 still open.
  cx.platform().fail_next_open("no display server");
  cx.update([&](App& app) {
    for (int i = 0; i < 3; ++i) {
      WindowBuilder builder;
      builder.build_root_view = [&order, i](Window&, App&) -> Window::Renderer {
        order.push_back(i);
        return {};
      };
      app.queue_window_open(std::move(builder));
    }
  });
  EXPECT_EQ(order, (std::vector<int> {1, 0}));  // 2 (newest) was refused
  EXPECT_TRUE(capture.contains("loom::app::app_manager::app_manager", "no display server"));
  // The refused request must not leave an id behind: three were queued, two are live.
  cx.update([](App& app) { EXPECT_EQ(app.window_ids()->live_count(), 2u); });
}

TEST(Windows, ClosingTheLastWindowQuitsOnlyInQuitModeZeroOrOne) {
  // Both modes close the same two windows; mode 1 must end in a quit request and mode 2 must not.
  for (std::uint8_t mode : {std::uint8_t(1), std::uint8_t(2)}) {
    loom_testing::TestAppContext cx;
    std::vector<std::string> log;
    auto a = open(cx, builder_with());
    auto b = open(cx, builder_with());
    auto sub = cx.update([&](App& app) {
      app.set_quit_mode(mode);
      return app.on_window_closed([&](Window&, App&, window::WindowId id) { log.push_back(id.debug()); });
    });
    cx.update([&](App& app) {
      (void)app.update_window(a, [](Window& w, App&) { w.remove_window(); });
      (void)app.update_window(b, [](Window& w, App&) { w.remove_window(); });
    });
    // The close callbacks have already run when the update returns, whereas the quit request is
    // checked only once pending work has been run.
    EXPECT_EQ(log.size(), 2u);
    cx.run_until_parked();
    EXPECT_EQ(cx.platform().quit_requested(), mode == 1) << int(mode);
  }
}

TEST(Windows, AClosedWindowsHandleNeverFindsTheWindowThatReusedItsSlot) {
  loom_testing::TestAppContext cx;
  auto first = open(cx, builder_with());
  cx.platform().window(first)->simulate_close();
  EXPECT_EQ(cx.platform().window(first), nullptr);  // the platform window was dropped
  auto second = open(cx, builder_with());
  // The slot index is reused but the version differs, and that is what tells the old handle from
  // the new one. Looking up by index alone would reach the second window through the first handle.
  EXPECT_EQ(second.id.index, first.id.index);
  EXPECT_NE(second.id.version, first.id.version);
  auto result = cx.update([&](App& app) { return app.update_window(first, [](Window&, App&) {}); });
  EXPECT_EQ(result.error().display(), "window is released");
}

TEST(Windows, EntitiesCreatedInAWindowUpdateCarryTheWindow) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx, builder_with());
  std::optional<window::WindowId> seen;
  auto sub = cx.update([&](App& app) {
    return app.observe_new<Doc>([&](Doc&, Window* window, Context<Doc>&) {
      // The window pointer can be null, so seen stays empty unless the entity was created within a
      // window's update.
      if (window) seen = window->window_id();
    });
  });
  cx.update([&](App& app) {
    (void)app.update_window(handle, [](Window&, App& app) {
      (void)app.new_entity<Doc>([](Context<Doc>&) { return Doc {}; });
    });
  });
  EXPECT_EQ(seen, handle.id);
}

TEST(Windows, AWindowUpdateInsideAnObserverFlushesEverythingQueuedFirst) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx, builder_with());
  std::vector<std::string> log;
  auto doc = cx.update([](App& app) { return app.new_entity<Doc>([](Context<Doc>&) { return Doc {}; }); });
  auto sub = cx.update([&](App& app) {
    return app.observe(doc, [&](Entity<Doc>, App& app) {
      // The deferred call is queued before the nested window update but can't run until a flush.
      // Finishing update_window flushes the queue, so "deferred" lands before "after update";
      // without that flush it would come last.
      app.defer([&](App&) { log.push_back("deferred"); });
      (void)app.update_window(handle, [&](Window&, App&) { log.push_back("window update"); });
      log.push_back("after update");
    });
  });
  cx.update([&](App& app) { app.notify(doc.entity_id()); });
  EXPECT_EQ(log, (std::vector<std::string> {"window update", "deferred", "after update"}));
}

TEST(Windows, AWindowThatReadAnEntityRedrawsWhenItChanges) {
  loom_testing::TestAppContext cx;
  auto doc = cx.update([](App& app) { return app.new_entity<Doc>([](Context<Doc>&) { return Doc {}; }); });
  int seen = -1;
  auto handle = open(cx, builder_with([&](Window&, App& app) { seen = doc.read(app).value; }));
  EXPECT_EQ(seen, 0);
  // Taken after the window has opened, so its first draw isn't counted.
  const auto draws = cx.update([&](App& app) { return app.find_window(handle.id)->draw_count(); });
  cx.update([&](App& app) {
    // Changing the value alone isn't what the window reacts to: notify() reports the change, and
    // the window redraws because its last draw read this entity.
    doc.update(app, [](Doc& d, Context<Doc>& cx) {
      d.value = 5;
      cx.notify();
    });
  });
  EXPECT_EQ(seen, 5);
  cx.update([&](App& app) { EXPECT_EQ(app.find_window(handle.id)->draw_count(), draws + 1); });
}

TEST(Windows, KeymapChangesRefreshEveryWindow) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx, builder_with());
  const auto draws = cx.update([&](App& app) { return app.find_window(handle.id)->draw_count(); });
  // Even an empty list of bindings counts as a keymap change and costs the window one redraw.
  cx.update([](App& app) { app.bind_keys({}); });
  cx.update([&](App& app) { EXPECT_EQ(app.find_window(handle.id)->draw_count(), draws + 1); });
}

TEST(Windows, BuilderDebugFormListsThePlacementAndStyleFields) {
  WindowBuilder builder;
  builder.display_id = platform::DisplayId {3};
  // Only display_id is set, so the other fields show their defaults. The text is compared exactly:
  // a new field, a changed default or a different order has to be matched here.
  EXPECT_EQ(builder.debug(),
            "WindowBuilder { window_bounds: None, is_focused: true, is_visible: true, window_kind: Normal, "
            "is_movable: true, is_movable_by_window_background: false, is_resizable: true, is_minimizable: true, "
            "display_id: Some(DisplayId(3)), window_background: Opaque, min_window_size: None, "
            "window_decorations: None }");
}

TEST(Windows, QuitDropsEveryWindowAndReleasesTheirIds) {
  loom_testing::TestAppContext cx;
  auto a = open(cx, builder_with());
  (void)open(cx, builder_with());
  // Calls the quit handler directly, with two windows open. Afterwards the platform windows, the
  // app's count and the live ids must all be gone.
  cx.update([](App& app) { app::app_manager::handle_platform_quit(app); });
  EXPECT_EQ(cx.platform().window(a), nullptr);
  cx.update([](App& app) {
    EXPECT_EQ(app.window_count(), 0u);
    EXPECT_EQ(app.window_ids()->live_count(), 0u);
  });
}

}  // namespace loom::tests

/*
 * Tests the release record, the action registry, the handlers and start-up, first against fakes
 * and then over the UI framework. FakeHost stands in for windows and platform and records quits
 * and prompts, so the handlers can be called directly with a chosen phase. FakeInit records what
 * start-up stores and registers. The framework tests run init on a test application, dispatch real
 * actions and look at the resulting windows, prompts and quit request; there init has to come
 * before the dispatch, since it installs the listeners.
 */
#include <gtest/gtest.h>

#include <map>

#include "xapp/actions.h"
#include "xapp/app_release.h"
#include "xapp/xaction.h"
#include "xapp/xapp_host.h"
#include "xapp/xinit.h"
#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"

namespace xapp {
namespace {

TEST(AppRelease, ThisBuild) {
  const AppRelease& release = build_release();
  EXPECT_EQ(release.name, "Quorvel AI Chat");
  EXPECT_EQ(release.description, "An AI chat app that feels instant.");
  EXPECT_EQ(release.version, "0.15.0");
  EXPECT_EQ(release.channel, AppReleaseChannel::STABLE);
  EXPECT_EQ(about_message(release), "Quorvel AI Chat STABLE v0.15.0");
  // Both calls give the same address: the record is one shared object, not a copy per call.
  EXPECT_EQ(&release, &build_release());
}

TEST(AppRelease, ChannelNames) {
  // The numbers are checked as well as the names, because the build casts a numeric constant to
  // this type.
  static_assert(sizeof(AppReleaseChannel) == 1);
  EXPECT_EQ(fmt::format("{}", static_cast<AppReleaseChannel>(0)), "STABLE");
  EXPECT_EQ(fmt::format("{}", static_cast<AppReleaseChannel>(1)), "BETA");
  // Filled in by hand, so the BETA wording is covered whatever channel the build has.
  AppRelease beta{"N", "D", "1.2.3", AppReleaseChannel::BETA};
  EXPECT_EQ(about_message(beta), "N BETA v1.2.3");
}

// Builds each action by name through the registry with a default JSON value, which the builder
// ignores, and checks that the built action reports the name it was asked for.
TEST(Actions, RegisteredUnitActions) {
  auto registry = loom::action::ActionRegistry::build(loom::action::action_registry_head());
  for (std::string_view name : {"action::Quit", "action::About", "action::CloseWindow"}) {
    auto built = registry.build_action(name, xjson::Value());
    ASSERT_TRUE(built.ok()) << name;
    EXPECT_EQ(built.value()->name(), name);
    EXPECT_FALSE(registry.documentation(name));
  }
  EXPECT_TRUE(Quit().partial_eq(Quit()));
  // Equality goes by type: two separate Quit objects match, Quit and About do not.
  EXPECT_FALSE(Quit().partial_eq(About()));
}

// Windows by id; the application quits when the last one closes.
class FakeHost final : public ActionHost {
 public:
  const AppRelease& release() override { return build_release(); }
  void quit() override { ++quits; }
  std::optional<WindowId> active_window() override { return active; }
  xstd::Result<void> show_prompt(WindowId window, Prompt prompt) override {
    // The error text has to stay the same as the framework's, since ReleasedWindowIsLogged looks
    // for it in the log.
    if (!open.contains(window.id.index)) return xstd::error("window is released");
    prompts.emplace_back(window.id.index, std::move(prompt));
    return xstd::ok();
  }
  xstd::Result<void> remove_window(WindowId window) override {
    if (!open.contains(window.id.index)) return xstd::error("window is released");
    open.erase(window.id.index);
    // The quit on the last close belongs to the host; handle_close_window itself does not call
    // quit.
    if (open.empty()) quit();
    return xstd::ok();
  }

  // Makes a handle for the fake, which looks windows up by index alone; the version is a fixed 1.
  static WindowId window(std::uint32_t index) {
    WindowId handle;
    handle.id.index = index;
    handle.id.version = 1;
    return handle;
  }
  // Independent of the open map, so a test can name an active window that is no longer open.
  std::optional<WindowId> active;
  std::map<std::uint32_t, bool> open;
  std::vector<std::pair<std::uint32_t, Prompt>> prompts;
  int quits { 0 };
};

TEST(ActionHandlers, QuitAsksThePlatform) {
  FakeHost host;
  xlog::ScopedCapture capture;
  handle_quit(host, DispatchPhase::Capture);
  // The capture call leaves the count at 0 and the bubble call takes it to 1, so a dispatch that
  // passes through both phases quits once.
  EXPECT_EQ(host.quits, 0);
  handle_quit(host, DispatchPhase::Bubble);
  EXPECT_EQ(host.quits, 1);
  EXPECT_TRUE(capture.contains("xapp::xaction", "quit"));
}

TEST(ActionHandlers, AboutWithoutAWindowShowsNothing) {
  FakeHost host;
  xlog::ScopedCapture capture;
  handle_about(host, DispatchPhase::Bubble);
  EXPECT_TRUE(host.prompts.empty());
  // The handler logs before it looks for a window, so the record is there although no prompt was
  // shown.
  EXPECT_TRUE(capture.contains("xapp::xaction", "about"));
}

// The window is open and active from the start, so the empty prompt list after the first call can
// only be due to the capture phase.
TEST(ActionHandlers, AboutPromptOnTheActiveWindow) {
  FakeHost host;
  host.open[7] = true;
  host.active = FakeHost::window(7);
  handle_about(host, DispatchPhase::Capture);
  EXPECT_TRUE(host.prompts.empty());
  handle_about(host, DispatchPhase::Bubble);
  ASSERT_EQ(host.prompts.size(), 1u);
  const Prompt& prompt = host.prompts[0].second;
  EXPECT_EQ(host.prompts[0].first, 7u);
  EXPECT_EQ(prompt.level, PromptLevel::Info);
  EXPECT_EQ(prompt.message, "Quorvel AI Chat STABLE v0.15.0");
  EXPECT_EQ(prompt.detail, "An AI chat app that feels instant.");
  // The label is upper case on purpose: a lower-case "ok" would name the standard button.
  EXPECT_EQ(prompt.answers, std::vector<std::string>{"OK"});
}

TEST(ActionHandlers, CloseWindowOnTheOnlyWindowQuits) {
  FakeHost host;
  host.open[1] = true;
  host.active = FakeHost::window(1);
  // Removing window 1 empties the map, and the fake host then counts one quit.
  handle_close_window(host, DispatchPhase::Bubble);
  EXPECT_TRUE(host.open.empty());
  EXPECT_EQ(host.quits, 1);
}

TEST(ActionHandlers, ReleasedWindowIsLogged) {
  FakeHost host;
  host.active = FakeHost::window(3);  // active, but gone by the time of the update
  xlog::ScopedCapture capture;
  handle_close_window(host, DispatchPhase::Bubble);
  handle_about(host, DispatchPhase::Bubble);
  // Both handlers find window 3 as active, then fail in remove_window and show_prompt, each
  // logging one error: 1 + 1 = 2.
  int released = 0;
  for (const auto& record : capture.records())
    if (record.target == "xapp::xaction" && record.message == "window is released" &&
        record.level == xlog::scale_level(xlog::Level::Error))
      ++released;
  EXPECT_EQ(released, 2);
  EXPECT_TRUE(capture.contains("xapp::xaction", "close window"));
}

// Keeps the registrations in a list rather than a map, so that their order can be checked too.
class FakeInit final : public InitHost {
 public:
  void set_release(AppRelease value) override { release = std::move(value); }
  void register_global_handler(std::string_view name, Handler handler) override {
    handlers.emplace_back(std::string(name), handler);
  }
  std::optional<AppRelease> release;
  std::vector<std::pair<std::string, Handler>> handlers;
};

TEST(XappInit, StoresTheReleaseAndRegistersInOrder) {
  FakeInit host;
  xlog::ScopedCapture capture;
  init(host);
  ASSERT_TRUE(host.release);
  EXPECT_EQ(host.release->version, "0.15.0");
  ASSERT_EQ(host.handlers.size(), 3u);
  EXPECT_EQ(host.handlers[0].first, "action::Quit");
  // Compares function pointers, which shows that the name is paired with the right handler.
  EXPECT_EQ(host.handlers[0].second, &handle_quit);
  EXPECT_EQ(host.handlers[1].first, "action::About");
  EXPECT_EQ(host.handlers[2].first, "action::CloseWindow");
  EXPECT_TRUE(capture.contains("xapp::init", "app release is initialized"));
}

// ---- over the UI framework ----

loom::window::AnyWindowHandle open_window(loom::app::App& app) {
  // The handle carries an id allocated by the application, and the window is inserted under that
  // same handle, so later updates can find it.
  loom::window::AnyWindowHandle handle;
  handle.id = app.window_ids()->allocate();
  app.insert_window(std::make_unique<loom::window::Window>(handle));
  return handle;
}

TEST(AppActionHost, DispatchedCloseWindowClosesTheOnlyWindowAndQuits) {
  loom_testing::TestAppContext cx;
  cx.update([&](loom::app::App& app) {
    AppInitHost init_host(app);
    init(init_host);
    // The active window has to be set before the dispatch, because the handler asks the platform
    // for it when it runs.
    cx.platform().set_active_window(open_window(app));
    app.dispatch_action(CloseWindow());
  });
  // The window count and the quit request are checked only after pending work has run and the
  // update has ended.
  cx.run_until_parked();
  cx.update([&](loom::app::App& app) { EXPECT_EQ(app.window_count(), 0u); });
  EXPECT_TRUE(cx.platform().quit_requested());
}

TEST(AppActionHost, DispatchedAboutPromptsOnTheActiveWindowOnly) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  cx.update([&](loom::app::App& app) {
    AppInitHost init_host(app);
    init(init_host);
    // The release has to be among the globals by now: the About handler reads it on each bubble
    // call.
    EXPECT_EQ(app.global<AppRelease>().version, "0.15.0");
    app.dispatch_action(About());  // no active window: nothing
    // Opened after the first dispatch and checked before the second, so a prompt found later can
    // only come from the second.
    auto window = open_window(app);
    (void)app.update_window(window, [](loom::window::Window& w, loom::app::App&) { EXPECT_FALSE(w.active_prompt()); });
    cx.platform().set_active_window(window);
    app.dispatch_action(About());
    (void)app.update_window(window, [](loom::window::Window& w, loom::app::App&) {
      ASSERT_TRUE(w.active_prompt());
      const auto& request = w.active_prompt()->request;
      EXPECT_EQ(request.level, PromptLevel::Info);
      EXPECT_EQ(request.message, "Quorvel AI Chat STABLE v0.15.0");
      EXPECT_EQ(request.detail, "An AI chat app that feels instant.");
      ASSERT_EQ(request.buttons.size(), 1u);
      // "OK" does not match the standard "ok", so the framework files it as a custom button.
      EXPECT_EQ(request.buttons[0].kind, loom::window::PromptButtonKind::Other);
      EXPECT_EQ(request.buttons[0].label, "OK");
    });
  });
  EXPECT_TRUE(capture.contains("xapp::xaction", "about"));
}

TEST(AppActionHost, DispatchedQuitAsksThePlatform) {
  loom_testing::TestAppContext cx;
  cx.update([&](loom::app::App& app) {
    AppInitHost init_host(app);
    init(init_host);
    app.dispatch_action(Quit());
  });
  // Lets pending work finish before the platform is asked whether a quit was requested.
  cx.run_until_parked();
  EXPECT_TRUE(cx.platform().quit_requested());
}

}  // namespace
}  // namespace xapp

#include <gtest/gtest.h>

#include <map>

#include "xapp/actions.h"
#include "xapp/app_release.h"
#include "xapp/xaction.h"
#include "xapp/xinit.h"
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
  EXPECT_EQ(&release, &build_release());
}

TEST(AppRelease, ChannelNames) {
  static_assert(sizeof(AppReleaseChannel) == 1);
  EXPECT_EQ(fmt::format("{}", static_cast<AppReleaseChannel>(0)), "STABLE");
  EXPECT_EQ(fmt::format("{}", static_cast<AppReleaseChannel>(1)), "BETA");
  AppRelease beta{"N", "D", "1.2.3", AppReleaseChannel::BETA};
  EXPECT_EQ(about_message(beta), "N BETA v1.2.3");
}

TEST(Actions, NamesAndEquality) {
  EXPECT_EQ(Quit::kName, "action::Quit");
  EXPECT_EQ(About::kName, "action::About");
  EXPECT_EQ(CloseWindow::kName, "action::CloseWindow");
  EXPECT_EQ(Quit{}, Quit{});
}

// Windows by id; the application quits when the last one closes.
class FakeHost final : public ActionHost {
 public:
  const AppRelease& release() override { return build_release(); }
  void quit() override { ++quits; }
  std::optional<WindowId> active_window() override { return active; }
  xstd::Result<void> show_prompt(WindowId window, Prompt prompt) override {
    if (!open.contains(window)) return xstd::error("window is released");
    prompts.emplace_back(window, std::move(prompt));
    return xstd::ok();
  }
  xstd::Result<void> remove_window(WindowId window) override {
    if (!open.contains(window)) return xstd::error("window is released");
    open.erase(window);
    if (open.empty()) quit();
    return xstd::ok();
  }

  std::optional<WindowId> active;
  std::map<WindowId, bool> open;
  std::vector<std::pair<WindowId, Prompt>> prompts;
  int quits { 0 };
};

TEST(ActionHandlers, QuitAsksThePlatform) {
  FakeHost host;
  xlog::ScopedCapture capture;
  handle_quit(host, DispatchPhase::Capture);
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
  EXPECT_TRUE(capture.contains("xapp::xaction", "about"));
}

TEST(ActionHandlers, AboutPromptOnTheActiveWindow) {
  FakeHost host;
  host.open[7] = true;
  host.active = 7;
  handle_about(host, DispatchPhase::Capture);
  EXPECT_TRUE(host.prompts.empty());
  handle_about(host, DispatchPhase::Bubble);
  ASSERT_EQ(host.prompts.size(), 1u);
  const Prompt& prompt = host.prompts[0].second;
  EXPECT_EQ(host.prompts[0].first, 7u);
  EXPECT_EQ(prompt.level, PromptLevel::Info);
  EXPECT_EQ(prompt.message, "Quorvel AI Chat STABLE v0.15.0");
  EXPECT_EQ(prompt.detail, "An AI chat app that feels instant.");
  EXPECT_EQ(prompt.answers, std::vector<std::string>{"OK"});
}

TEST(ActionHandlers, CloseWindowOnTheOnlyWindowQuits) {
  FakeHost host;
  host.open[1] = true;
  host.active = 1;
  handle_close_window(host, DispatchPhase::Bubble);
  EXPECT_TRUE(host.open.empty());
  EXPECT_EQ(host.quits, 1);
}

TEST(ActionHandlers, ReleasedWindowIsLogged) {
  FakeHost host;
  host.active = 3;  // active, but gone by the time of the update
  xlog::ScopedCapture capture;
  handle_close_window(host, DispatchPhase::Bubble);
  handle_about(host, DispatchPhase::Bubble);
  int released = 0;
  for (const auto& record : capture.records())
    if (record.target == "xapp::xaction" && record.message == "window is released" &&
        record.level == xlog::scale_level(xlog::Level::Error))
      ++released;
  EXPECT_EQ(released, 2);
  EXPECT_TRUE(capture.contains("xapp::xaction", "close window"));
}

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
  EXPECT_EQ(host.handlers[0].second, &handle_quit);
  EXPECT_EQ(host.handlers[1].first, "action::About");
  EXPECT_EQ(host.handlers[2].first, "action::CloseWindow");
  EXPECT_TRUE(capture.contains("xapp::init", "app release is initialized"));
}

}  // namespace
}  // namespace xapp

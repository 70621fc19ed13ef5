/*
 * Drives one window of a running test app by simulated input, reads back what it drew, and builds
 * the settings window on top of that. Input is followed by a draw, so bounds looked up by name
 * come from a frame that already shows its effect and the next click can aim at them. The settings
 * side stores no window handle: it reads the handle from the app state at each use, so closing and
 * reopening needs no rebinding. A choice can be checked twice, in the live app state and in the
 * settings file loaded from disk.
 */
#pragma once
// The real settings window on the test platform, opened from the real chat
// window's title bar over a home folder kept between starts: its named
// bounds, clicks, keys and typing, its tab and the settings file read back.

#include <gtest/gtest.h>

#include <string>

#include "chat_sidebar_fixture.h"
#include "headless/components/select/select_content.h"
#include "windows/settings_window/settings_window.h"

namespace test_fixtures {

namespace settings = quorvel_ai_chat::windows::settings_window;

// Input and frames of one window of a launch.
struct WindowDriver {
  // Held by reference: a driver may be copied freely, but it must not outlive the launch it
  // drives.
  Launch& launch;
  loom::app::AnyWindowHandle handle;

  loom_testing::TestPlatformWindow& window() { return *launch.cx.platform().window(handle); }
  template <class F>
  auto with_window(F&& f) {
    return launch.cx.update([&](App& app) { return app.update_window(handle, [&](Window& w, App& a) { return f(w, a); }); });
  }
  void draw() {
    // Pending work runs first so that its changes reach the first frame; the second run and frame
    // pick up whatever the first one set going.
    launch.cx.run_until_parked();
    (void)with_window([](Window& w, App&) { w.request_redraw(); });
    window().simulate_frame();
    launch.cx.run_until_parked();
    window().simulate_frame();
  }
  std::optional<loom::geometry::Bounds<Pixels>> named(const std::string& name) {
    // Stays empty when the last rendered frame has no such name. The bounds are copied out because
    // the map belongs to the frame, which the next draw replaces.
    std::optional<loom::geometry::Bounds<Pixels>> out;
    (void)with_window([&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    (void)with_window([&](Window& w, App&) {
      for (const auto& [k, v] : w.rendered_frame().named_bounds) out.push_back(k);
    });
    return out;
  }
  void click_at(float x, float y) {
    using loom::geometry::px;
    window().simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
    window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    draw();
  }
  bool click(const std::string& name) {
    auto b = named(name);
    EXPECT_TRUE(b) << name;
    if (!b) return false;
    // Aims at the centre: an origin x of 250 and a width of 100 give 300.
    click_at(b->origin.x.value + b->size.width.value / 2, b->origin.y.value + b->size.height.value / 2);
    return true;
  }
  // A left-button drag from one point to another.
  void drag(float x0, float y0, float x1, float y1) {
    using loom::geometry::px;
    window().simulate_input(loom::window::MouseMoveEvent {{px(x0), px(y0)}, std::nullopt, {}});
    draw();
    window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x0), px(y0)}, {}, 1});
    // Four moves at a quarter, half, three quarters and the whole way: from 100 to 200 they land
    // on 125, 150, 175 and 200, so the pointer is already at the end point when the button is
    // released. Drawing after each lets the next move meet an updated layout.
    for (int i = 1; i <= 4; ++i) {
      const float t = static_cast<float>(i) / 4.0f;
      window().simulate_input(
          loom::window::MouseMoveEvent {{px(x0 + (x1 - x0) * t), px(y0 + (y1 - y0) * t)}, loom::window::MouseButton::Left, {}});
      draw();
    }
    window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x1), px(y1)}, {}, 1});
    draw();
  }
  void key(const char* keystroke) {
    auto k = loom::keyboard::Keystroke::parse(keystroke).value();
    window().simulate_input(loom::window::KeyDownEvent {k, false, false});
    window().simulate_input(loom::window::KeyUpEvent {k});
    draw();
  }
  void keys(const char* keystroke, int times) {
    // Each press is drawn before the next, so a run of tabs moves the focus one stop at a time.
    for (int i = 0; i < times; ++i) key(keystroke);
  }
  void type(const std::string& text) {
    // Goes byte by byte, so the text must be ASCII; a multi-byte character would be split.
    for (char c : text) {
      window().simulate_input(loom::window::KeyDownEvent {{c == ' ' ? std::string("space") : std::string(1, c), std::string(1, c), {}}, false, false});
      // Taking the handler removes it from the window, so it is put back after the insertion for
      // the next character to find.
      auto handler = window().take_input_handler();
      ASSERT_TRUE(handler) << "no input handler registered";
      handler->replace_text_in_range(std::nullopt, std::string(1, c));
      window().set_input_handler(std::move(handler));
    }
    draw();
  }
  std::size_t overlays() {
    return with_window([](Window& w, App& a) { return loom::components::window_root::root_entity(w).read(a).overlays.size(); })
        .value();
  }
  // The list state of the open select of content type C (the last overlay).
  template <class C>
  headless::components::select::SelectListState open_list() {
    return with_window([](Window& w, App& a) {
             const auto& overlays = loom::components::window_root::root_entity(w).read(a).overlays;
             // EXPECT rather than ASSERT, because this lambda returns a value; with no overlay the
             // caller gets an empty list state.
             EXPECT_FALSE(overlays.empty()) << "no open list";
             if (overlays.empty()) return headless::components::select::SelectListState {};
             // C has to match the kit in use, since each kit has its own select content type.
             auto content = loom::entity::Entity<C>::from_any(overlays.back().view.entity());
             return content.read(a).list->get();
           })
        .value();
  }
  // Lets popovers enter or leave.
  void animate(int frames = 14) {
    // The default of 14 frames advances the clock by 14 x 16 = 224 ms.
    for (int i = 0; i < frames; ++i) {
      launch.cx.platform().advance_clock(std::chrono::milliseconds(16));
      draw();
    }
  }
};

// Owns the chat app and reaches the settings window through it. Use `ui()` afresh after
// `reopen()`, since a driver made earlier still holds the closed window's handle.
struct SettingsUi {
  ChatUi chat;

  explicit SettingsUi(const std::function<void(Pool&)>& seed = nullptr, std::uint8_t variant = 0) : chat(seed, variant) {
    open();
  }
  // The title bar's settings button, then the frame of the window it opened.
  void open() {
    EXPECT_TRUE(chat.click("settings_button_test_id"));
    chat.launch->cx.run_until_parked();
    ASSERT_TRUE(handle()) << "no settings window";
    ui().draw();
  }
  // The window closed and opened again: a fresh window, nothing focused.
  void reopen() {
    ui().window().simulate_close();
    // Lets the close finish before the button is clicked again, so that the click opens a new
    // window.
    chat.launch->cx.run_until_parked();
    open();
  }
  std::optional<loom::app::AnyWindowHandle> handle() {
    return chat.with_app([&](App& app) { return chat.launch->started.app_state.read(app).settings_window; });
  }
  // Dereferences the handle unchecked, so the settings window must be open.
  WindowDriver ui() { return WindowDriver {*chat.launch, *handle()}; }
  // Runs the runtime's work until `done` holds, then draws the settings window.
  void settle(const std::function<bool()>& done) {
    // On a timeout this returns before drawing, and only from this function; the calling test
    // carries on.
    ASSERT_TRUE(run_until(chat.launch->cx, done));
    ui().draw();
  }
  loom::app::Entity<settings::SettingsWindow> view() {
    auto found = ui().with_window([](Window& w, App& a) {
      auto root = loom::components::window_root::root_entity(w);
      return loom::entity::Entity<settings::SettingsWindow>::from_any(root.read(a).content.entity());
    });
    return found.value();
  }
  settings::SettingsContentTab::Value tab() {
    auto v = view();
    return chat.with_app([&](App& app) { return v.read(app).state.read(app).content_tab.read(app).value; });
  }
  // Loaded from disk on every call, so it shows what was really written and not what the app holds
  // in memory.
  AppConfigState config() { return AppConfigState::load_from(chat.home.config_path); }
  template <class F>
  auto with_app(F&& f) {
    return chat.with_app(std::forward<F>(f));
  }
  const AppState& app_state(App& app) { return chat.launch->started.app_state.read(app); }
};

}  // namespace test_fixtures

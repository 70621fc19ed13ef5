#pragma once
// The thread controls in a window of their own beside the real chat
// window: the program started on the test platform over a seeded database
// file, a stored conversation opened from the sidebar, and a second window
// whose content the test builds from the chat window's state (its open
// conversation, its new-conversation thread, the app state). Clicks, keys
// and typing go to that window.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "chat_sidebar_fixture.h"
#include "loom/components/empty.h"
#include "quorvel-ui/components/window/window_root.h"

namespace test_fixtures {

using loom::app::Entity;
using ControlsBuild = std::function<loom::element::AnyElement(Window&, App&)>;

struct ControlsContent {
  std::shared_ptr<ControlsBuild> build;
  loom::element::AnyElement render(Window& w, App& app) { return *build ? (*build)(w, app) : loom::components::empty(); }
};

struct ThreadControls {
  ChatUi ui;
  std::shared_ptr<ControlsBuild> build = std::make_shared<ControlsBuild>();
  loom::entity::Entity<ControlsContent> content;
  loom::entity::Entity<loom::components::window_root::WindowRoot> root;
  loom::window::AnyWindowHandle handle;

  explicit ThreadControls(const std::function<void(Pool&)>& seed = nullptr, std::uint8_t variant = 0) : ui(seed, variant) {
    list_models();
    open_window();
  }
  // DeepSeek and OpenAI get keys, so their catalogues are offered (a
  // provider without a usable key offers one placeholder).
  void list_models() {
    ui.with_app([&](App& app) {
      for (auto kind : {ai::provider::ProviderKind::DeepSeek, ai::provider::ProviderKind::OpenAI}) {
        ui.launch->started.app_state.read(app).provider(kind).update(app, [](ai::provider::Provider& p, auto& cx) {
          p.set_api_key(xstd::SharedString("sk-controls-test-0123456789"));
          cx.notify();
        });
      }
    });
    ui.launch->cx.run_until_parked();
  }
  ~ThreadControls() { close_window(); }

  // The program quits and starts again over the same home folder; the
  // controls' window opens again, with nothing built.
  void restart() {
    close_window();
    *build = nullptr;
    ui.m_state.reset();
    ui.launch.reset();
    ui.launch = std::make_unique<Launch>(ui.home);
    ui.launch->settle();
    (void)ui.state();
    ui.draw();
    list_models();
    open_window();
  }

  void open_window() {
    loom::window::WindowBuilder builder;
    builder.build_root_view = [this](Window& w, App& app) -> Window::Renderer {
      content = app.new_entity<ControlsContent>([&](auto&) { return ControlsContent {build}; });
      root = quorvel_ui::components::window::window_root::new_entity(loom::components::AnyView::from(content), w, app);
      return {};
    };
    handle = ui.with_app([&](App& app) { return app.open_window(std::move(builder)).value(); });
    window().simulate_resize({loom::geometry::px(900), loom::geometry::px(1000)});
    frame();
  }
  void close_window() {
    content = {};
    root = {};
    ui.with_app([&](App& app) { (void)app.update_window(handle, [](Window& w, App&) { w.remove_window(); }); });
    ui.launch->cx.run_until_parked();
  }

  loom_testing::TestPlatformWindow& window() { return *ui.launch->cx.platform().window(handle); }
  template <class F>
  auto with_app(F&& f) {
    return ui.with_app(std::forward<F>(f));
  }
  Entity<quorvel_ai_chat::app::app_state::AppState> app_state() { return ui.launch->started.app_state; }

  void set_build(ControlsBuild b) {
    *build = std::move(b);
    redraw();
  }
  void redraw() {
    with_app([&](App& app) { app.notify(content.entity_id()); });
    frame();
  }
  void frame() {
    ui.launch->cx.run_until_parked();
    window().simulate_frame();
    ui.launch->cx.run_until_parked();
    window().simulate_frame();
  }
  // Runs the runtime's work until `done`, then draws.
  void settle(const std::function<bool()>& done) {
    ASSERT_TRUE(run_until(ui.launch->cx, done));
    frame();
  }
  // Lets popovers enter or leave.
  void animate(int frames = 14) {
    for (int i = 0; i < frames; ++i) {
      ui.launch->cx.platform().advance_clock(std::chrono::milliseconds(16));
      frame();
    }
  }

  std::optional<loom::geometry::Bounds<Pixels>> named(const std::string& name) {
    std::optional<loom::geometry::Bounds<Pixels>> out;
    with_app([&](App& app) {
      (void)app.update_window(handle, [&](Window& w, App&) {
        const auto& m = w.rendered_frame().named_bounds;
        if (auto it = m.find(name); it != m.end()) out = it->second;
      });
    });
    return out;
  }
  std::size_t overlays() {
    return with_app([&](App& app) { return root.read(app).overlays.size(); });
  }
  void input(const loom::window::PlatformInput& e) { window().simulate_input(e); }
  void move_to(float x, float y) {
    input(loom::window::MouseMoveEvent {{loom::geometry::px(x), loom::geometry::px(y)}, std::nullopt, {}});
  }
  void click_at(float x, float y) {
    using loom::geometry::px;
    move_to(x, y);
    input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    frame();
  }
  bool click(const std::string& name) {
    auto b = named(name);
    EXPECT_TRUE(b) << name;
    if (!b) return false;
    click_at(b->origin.x.value + b->size.width.value / 2, b->origin.y.value + b->size.height.value / 2);
    return true;
  }
  // A press at a fraction of the named bounds' width, on its middle line.
  bool click_along(const std::string& name, float fraction) {
    auto b = named(name);
    EXPECT_TRUE(b) << name;
    if (!b) return false;
    click_at(b->origin.x.value + b->size.width.value * fraction, b->origin.y.value + b->size.height.value / 2);
    return true;
  }
  void key(const char* keystroke) {
    window().simulate_key_press(keystroke);
    frame();
  }
  void type(const std::string& text) {
    ASSERT_TRUE(window().simulate_typing(text)) << "no input handler registered";
    frame();
  }

  // Opens the stored conversation from the sidebar and waits for its threads.
  void open(std::int64_t conversation_id) {
    ASSERT_TRUE(ui.click("conversation_row_" + std::to_string(conversation_id)));
    ui.settle([&] {
      return with_app([&](App& app) { return ui.state().read(app).conversation_entity.read(app).id == conversation_id; });
    });
    frame();
  }
  // The open conversation's thread with the id.
  Entity<quorvel_ai_chat::models::thread::Thread> thread(std::int64_t id) {
    return with_app([&](App& app) { return thread(id, app); });
  }
  Entity<quorvel_ai_chat::models::thread::Thread> thread(std::int64_t id, App& app) {
    for (const auto& t : ui.state().read(app).conversation_entity.read(app).thread_vec_entity.read(app)) {
      if (t.read(app).id() == id) return t;
    }
    ADD_FAILURE() << "no thread " << id;
    return Entity<quorvel_ai_chat::models::thread::Thread> {};
  }
};

}  // namespace test_fixtures

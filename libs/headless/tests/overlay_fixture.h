/*
 * Lets a test draw any element tree and act on it like a user. The test assigns a builder through
 * `build`; SceneView calls it on each render, and redraw marks that view as changed. The input
 * helpers send their events and then draw one frame, so the state can be checked straight after
 * them.
 */
#pragma once
// A test window whose root view is the framework's WindowRoot, so that
// popovers open their overlays there, with the component library
// initialised (bindings and globals), a theme, injected input and a manual
// clock.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "headless/xinit.h"
#include "loom/components/any_view_render.h"
#include "loom/components/window/window_root.h"
#include "loom/tests/view_fixture.h"
#include "theme/theme.h"

namespace headless::tests {

using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

// The window's content: whatever the test's builder makes.
struct SceneView {
  // Shared with OverlayWindow, so a builder assigned after the window was made is picked up
  // without making the view again.
  std::shared_ptr<Build> build;
  loom::element::AnyElement render(loom::window::Window& w, loom::app::App& app) {
    // Covers draws that happen before a test has assigned its builder.
    return *build ? (*build)(w, app) : loom::components::empty();
  }
};

struct OverlayWindow {
  loom::tests::ViewWindow t;
  std::shared_ptr<Build> build = std::make_shared<Build>();
  loom::entity::Entity<SceneView> scene;
  loom::entity::Entity<loom::components::window_root::WindowRoot> root;

  explicit OverlayWindow(float width = 800, float height = 600) {
    // Globals first: the views made further down are drawn against them.
    t.cx.update([](loom::app::App& app) {
      app.set_global(theme::Theme {});
      headless::init(app);
    });
    t.platform_window().simulate_resize({loom::geometry::px(width), loom::geometry::px(height)});
    t.update([&](loom::window::Window& w, loom::app::App& app) {
      scene = app.new_entity<SceneView>([&](auto&) { return SceneView {build}; });
      root = app.new_entity<loom::components::window_root::WindowRoot>([&](auto&) {
        return loom::components::window_root::WindowRoot {loom::components::AnyView::from(scene), {}, std::nullopt};
      });
      loom::components::window_root::install(w, root);
    });
  }
  // Marks the scene changed and draws.
  void redraw() {
    // The builder reads test variables that the framework does not track, so a change in them has
    // to be announced here.
    t.cx.update([&](loom::app::App& app) { app.notify(scene.entity_id()); });
    t.frame();
  }
  void frame() { t.frame(); }
  void advance(std::chrono::nanoseconds d) {
    // The clock moves before the frame, so that the frame is drawn at the new time.
    t.cx.platform().advance_clock_without_running(d);
    t.frame();
  }
  void click(float x, float y, loom::window::MouseButton button = loom::window::MouseButton::Left) {
    // The pointer is moved first, so the press lands where the window already knows the pointer to
    // be.
    t.move_to(x, y);
    t.press(x, y, button);
    t.release(x, y, button);
    t.frame();
  }
  void key(const char* keystroke) {
    auto k = loom::keyboard::Keystroke::parse(keystroke).value();
    t.input(loom::window::KeyDownEvent {k, false, false});
    t.input(loom::window::KeyUpEvent {k});
    t.frame();
  }
  std::size_t overlay_count() {
    return t.cx.update([&](loom::app::App& app) { return root.read(app).overlays.size(); });
  }
  std::optional<loom::focus::FocusId> focused() {
    std::optional<loom::focus::FocusId> id;
    // The focus can be read only inside an update, so it is copied out.
    t.update([&](loom::window::Window& w, loom::app::App&) { id = w.focused(); });
    return id;
  }
  template <class F>
  auto with_app(F&& f) {
    return t.cx.update(std::forward<F>(f));
  }
};

}  // namespace headless::tests

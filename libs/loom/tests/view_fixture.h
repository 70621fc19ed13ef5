/*
 * Gives tests a window they drive by hand. ViewWindow opens a window and installs a root callback
 * that looks up the function behind `root` at each render, so a test can assign `*root` after
 * construction. State changes go through update, the input helpers pass events straight to the
 * platform window, and frame steps once and returns the scene as text. A test that changes data
 * its root reads has to request a redraw or notify before the next frame.
 */
#pragma once
// A test window whose root is built by the test, with input injected
// through the test platform window and frames stepped by hand.

#include <functional>
#include <memory>
#include <string>

#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"

namespace loom::tests {

struct ViewWindow {
  loom_testing::TestAppContext cx;
  window::AnyWindowHandle handle;
  // Shared with the callback installed in the window: assigning through `*root` reaches it, while
  // pointing `root` at a new function would not.
  std::shared_ptr<std::function<element::AnyElement(window::Window&, app::App&)>> root =
      std::make_shared<std::function<element::AnyElement(window::Window&, app::App&)>>();

  explicit ViewWindow(std::function<element::AnyElement(window::Window&, app::App&)> build = {}) {
    *root = std::move(build);
    window::WindowBuilder builder;
    // A builder without this function stops the open, so an empty renderer stands in until the
    // update below sets the real root.
    builder.build_root_view = [](window::Window&, app::App&) -> window::Window::Renderer { return {}; };
    handle = cx.update([&](app::App& app) { return app.open_window(std::move(builder)).value(); });
    update([r = root](window::Window& w, app::App&) {
      w.set_root([r](window::Window& win, app::App& app) { return *r ? (*r)(win, app) : components::empty(); });
      w.request_redraw();
    });
  }
  loom_testing::TestPlatformWindow& platform_window() { return *cx.platform().window(handle); }
  void update(const std::function<void(window::Window&, app::App&)>& f) {
    cx.update([&](app::App& app) { app.update_window(handle, [&](window::Window& w, app::App& a) { f(w, a); }).value(); });
  }
  // Draws when dirty and presents; the presented scene's text.
  std::string frame() {
    platform_window().simulate_frame();
    return platform_window().last_scene().text();
  }
  window::DispatchEventResult input(const window::PlatformInput& event) { return platform_window().simulate_input(event); }
  window::DispatchEventResult move_to(float x, float y) {
    return input(window::MouseMoveEvent {{geometry::px(x), geometry::px(y)}, std::nullopt, {}});
  }
  window::DispatchEventResult press(float x, float y, window::MouseButton button = window::MouseButton::Left) {
    return input(window::MouseDownEvent {button, {geometry::px(x), geometry::px(y)}, {}, 1});
  }
  window::DispatchEventResult release(float x, float y, window::MouseButton button = window::MouseButton::Left) {
    return input(window::MouseUpEvent {button, {geometry::px(x), geometry::px(y)}, {}, 1});
  }
  window::DispatchEventResult wheel(float x, float y, float dx, float dy) {
    return input(window::ScrollWheelEvent {{geometry::px(x), geometry::px(y)}, {window::ScrollDelta::Kind::Pixels, dx, dy}, {}});
  }
  std::uint64_t draw_count() {
    std::uint64_t n = 0;
    // update runs its callback before it returns, so writing to a local by reference is fine.
    update([&](window::Window& w, app::App&) { n = w.draw_count(); });
    return n;
  }
};

// Sets a box's width and height in pixels.
inline void sized(style::StyleRefinement& s, float w, float h) {
  s.size.width = geometry::Length(geometry::px(w));
  s.size.height = geometry::Length(geometry::px(h));
}

// With hue and saturation zero, lightness alone picks the shade; alpha 1 makes it opaque.
inline color::Hsla gray(float l) { return {0, 0, l, 1}; }

// A box of a fixed size with a background.
inline components::Div swatch(float w, float h, color::Hsla color = gray(0.5f)) {
  // Captures by value because the returned Div outlives the parameters.
  return components::div().style([=](style::StyleRefinement& s) {
    s.size.width = geometry::Length(geometry::px(w));
    s.size.height = geometry::Length(geometry::px(h));
    s.background = style::Background::solid(color);
  });
}

}  // namespace loom::tests

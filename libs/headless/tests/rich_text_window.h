#pragma once
// A test window for rich text: the real FreeType text system on the bundled
// fonts (IBM Plex Sans, 16 px on 26 px lines), a host view whose render the
// test supplies (so that notifying the rich text redraws it and the redraws
// can be counted), mouse input injected through the test platform window.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "loom-linux/text/ft_text_system.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"

namespace headless::tests {

using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

struct RichTextHost {
  std::shared_ptr<Build> build;
  std::shared_ptr<int> renders;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app) {
    ++*renders;
    return *build ? (*build)(window, app) : loom::components::empty();
  }
};

// A column `width` wide at the window's top-left corner.
inline loom::element::AnyElement column(float width, loom::element::AnyElement child) {
  return loom::components::div()
      .style([=](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.size.width = loom::geometry::Length(loom::geometry::px(width));
      })
      .child(std::move(child))
      .into_element();
}

struct RichTextWindow {
  testing_support::PinnedFonts fonts { testing_support::source_dir() };
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<Build> build = std::make_shared<Build>();
  std::shared_ptr<int> renders = std::make_shared<int>(0);
  loom::entity::Entity<RichTextHost> host;

  explicit RichTextWindow(Build root = {}) {
    *build = std::move(root);
    auto text_system = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
    if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
    cx.platform().set_text_system(std::move(text_system).value());
    loom::window::WindowBuilder builder;
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    cx.update([&](loom::app::App& app) {
      host = app.new_entity<RichTextHost>(
          [&](loom::app::Context<RichTextHost>&) { return RichTextHost {build, renders}; });
    });
    auto view = loom::components::AnyView::from(host);
    update([view](loom::window::Window& w, loom::app::App&) {
      w.set_root([view](loom::window::Window&, loom::app::App&) { return view.into_element(); });
      w.request_redraw();
    });
  }
  ~RichTextWindow() {
    *build = nullptr;
    host = {};
  }

  loom_testing::TestPlatformWindow& platform_window() { return *cx.platform().window(handle); }
  loom_testing::TestPlatform& platform() { return cx.platform(); }
  void update(const std::function<void(loom::window::Window&, loom::app::App&)>& f) {
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App& a) { f(w, a); }).value();
    });
  }
  // Draws when something asked for it.
  void frame() { platform_window().simulate_frame(); }
  // Draws with a new root.
  void draw(Build root) {
    *build = std::move(root);
    cx.update([&](loom::app::App& app) { app.notify(host.entity_id()); });
    frame();
  }

  using Event = loom::window::PlatformInput;
  void input(const Event& event) { platform_window().simulate_input(event); }
  void move_to(float x, float y) {
    input(loom::window::MouseMoveEvent {{loom::geometry::px(x), loom::geometry::px(y)}, std::nullopt, {}});
  }
  void press(float x, float y, std::uint64_t clicks = 1,
             loom::window::MouseButton button = loom::window::MouseButton::Left) {
    input(loom::window::MouseDownEvent {button, {loom::geometry::px(x), loom::geometry::px(y)}, {}, clicks});
  }
  void release(float x, float y, std::uint64_t clicks = 1) {
    input(loom::window::MouseUpEvent {loom::window::MouseButton::Left,
                                      {loom::geometry::px(x), loom::geometry::px(y)}, {}, clicks});
  }
  // A press and release at one point, as the nth click of a series.
  void click(float x, float y, std::uint64_t clicks = 1) {
    press(x, y, clicks);
    release(x, y, clicks);
    frame();
  }
  bool dispatch(const loom::action::Action& action) {
    bool handled = false;
    update([&](loom::window::Window& w, loom::app::App& app) { handled = w.dispatch_action(action, app); });
    return handled;
  }
};

}  // namespace headless::tests

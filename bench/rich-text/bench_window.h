/*
 * Keeps one window and one root view alive while the content changes from frame to frame. The
 * window's root shows a Host entity, which calls a function held in a shared Build; draw()
 * replaces that function, marks the host as changed and runs a frame. A caller can therefore time
 * a frame by timing draw(), once the globals its content needs have been set through cx.
 */
#pragma once
// The window the rich text benchmarks draw in: a test platform window on
// the bundled fonts through the real shaper, whose root view the
// benchmark sets with draw(), and the 800 px column replies are shown in.

#include <functional>
#include <memory>

#include "loom-linux/text/ft_text_system.h"
#include "loom/components/any_view_render.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "testing/pinned_fonts.h"

namespace rich_text_bench {

using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

// Shares the Build with BenchWindow, so a function put there is used at the next render. It must
// not be empty then, as calling an empty std::function throws.
struct Host {
  std::shared_ptr<Build> build;
  loom::element::AnyElement render(loom::window::Window& w, loom::app::App& app) { return (*build)(w, app); }
};

inline loom::element::AnyElement column(loom::element::AnyElement child) {
  return loom::components::div()
      .style([](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.size.width = loom::geometry::Length(loom::geometry::px(800));
      })
      .child(std::move(child))
      .into_element();
}

// A test window on the bundled fonts whose root the benchmark sets.
struct BenchWindow {
  // Declared before cx, so the fonts are destroyed after it.
  testing_support::PinnedFonts fonts { QUORVEL_SOURCE_DIR };
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<Build> build = std::make_shared<Build>([](loom::window::Window&, loom::app::App&) {
    return loom::components::empty();
  });
  loom::entity::Entity<Host> host;

  BenchWindow() {
    // Set before the window is opened, so the window has the real shaper from the start.
    cx.platform().set_text_system(
        loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()}).value());
    loom::window::WindowBuilder builder;
    // Opens with an empty renderer, because the host view is made only afterwards; set_root below
    // puts it in place.
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    cx.update([&](loom::app::App& app) {
      host = app.new_entity<Host>([&](loom::app::Context<Host>&) { return Host {build}; });
    });
    auto view = loom::components::AnyView::from(host);
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App&) {
           w.set_root([view](loom::window::Window&, loom::app::App&) { return view.into_element(); });
           w.request_redraw();
         })
          .value();
    });
  }
  ~BenchWindow() {
    *build = nullptr;
    // Lets go of the entity while cx still exists.
    host = {};
  }
  void draw(Build root) {
    *build = std::move(root);
    // The function was swapped behind a pointer, which the app cannot notice, so the host is
    // marked as changed before the frame.
    cx.update([&](loom::app::App& app) { app.notify(host.entity_id()); });
    cx.platform().window(handle)->simulate_frame();
  }
};

}  // namespace rich_text_bench

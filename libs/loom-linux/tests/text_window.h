#pragma once
// A headless test window whose application lays text out with the real
// FreeType text system on the bundled fonts (behind a counting wrapper), its
// root built by the test and its frames stepped by hand.

#include <functional>
#include <memory>

#include "counting_text_system.h"
#include "loom/app/app.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "pinned_text_system.h"

namespace loom_linux::text::test_fonts {

struct TextWindow {
  using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

  PinnedFonts fonts;
  std::shared_ptr<CountingTextSystem> platform_text = std::make_shared<CountingTextSystem>(fonts.make_text_system());
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<Build> root = std::make_shared<Build>();

  explicit TextWindow(Build build = {}) {
    *root = std::move(build);
    cx.platform().set_text_system(platform_text);
    loom::window::WindowBuilder builder;
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    update([r = root](loom::window::Window& w, loom::app::App&) {
      w.set_root([r](loom::window::Window& win, loom::app::App& app) {
        return *r ? (*r)(win, app) : loom::components::empty();
      });
      w.request_redraw();
    });
  }
  loom_testing::TestPlatformWindow& platform_window() { return *cx.platform().window(handle); }
  void update(const std::function<void(loom::window::Window&, loom::app::App&)>& f) {
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App& a) { f(w, a); }).value();
    });
  }
  // Redraws with `build` as the root and returns the presented scene.
  const loom::scene::Scene& draw(Build build) {
    *root = std::move(build);
    update([](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
    platform_window().simulate_frame();
    return platform_window().last_scene();
  }
};

}  // namespace loom_linux::text::test_fonts

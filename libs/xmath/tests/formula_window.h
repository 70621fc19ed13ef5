/*
 * Opens a window on the test platform and draws into it whatever element tree a test's `Build`
 * function returns. The constructor installs the text system, then the manager global, then opens
 * the window and gives it a root closure that consults a shared slot on each render. `draw` fills
 * that slot, requests a redraw and simulates one frame, after which the platform window holds the
 * scene.
 */
#pragma once
// A headless test window for formulas: the TypstManager global with the
// built-in fonts, the real FreeType text system on the bundled UI fonts for
// the text around formulas, a root the test supplies and the scene it drew.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "loom-linux/text/ft_text_system.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "loom/app/app.h"
#include "loom/components/empty.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"
#include "xmath/tests/shared_manager.h"
#include "xmath/typst_manager.h"

namespace xmath::tests {

using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

// `fonts` is declared before `cx`, so its config file is there for the constructor body and it is
// destroyed after the app context.
struct FormulaWindow {
  testing_support::PinnedFonts fonts { testing_support::source_dir() };
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<Build> root = std::make_shared<Build>();

  FormulaWindow(int w, int h, std::optional<TypstManager> manager = std::nullopt) {
    auto text_system = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
    if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
    cx.platform().set_text_system(std::move(text_system).value());
    loom::window::WindowBuilder builder;
    builder.window_bounds = loom::platform::WindowBounds {
        loom::platform::WindowBoundsKind::Windowed,
        {{}, {loom::geometry::px(static_cast<float>(w)), loom::geometry::px(static_cast<float>(h))}}};
    // The window opens with an empty renderer; the real root is set further down, once there is a
    // handle to update through.
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    cx.update([&](loom::app::App& app) { app.set_global(manager ? *manager : shared_manager()); });
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    // The closure takes its own copy of the shared pointer and not `this`, so it stays valid for
    // as long as the window keeps it.
    update([r = root](loom::window::Window& window, loom::app::App&) {
      window.set_root([r](loom::window::Window& win, loom::app::App& app) {
        return *r ? (*r)(win, app) : loom::components::empty();
      });
      window.request_redraw();
    });
  }
  // Empties the slot before the members go, so a render during teardown gets the empty element and
  // not a test's lambda with dangling captures.
  ~FormulaWindow() { *root = nullptr; }

  loom_testing::TestPlatformWindow& platform_window() { return *cx.platform().window(handle); }
  void update(const std::function<void(loom::window::Window&, loom::app::App&)>& f) {
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App& a) { f(w, a); }).value();
    });
  }
  // Draws with `build` as the root; the presented scene.
  const loom::scene::Scene& draw(Build build) {
    *root = std::move(build);
    // Swapping the function in the slot tells the window nothing, so the redraw has to be
    // requested before the frame is simulated.
    update([](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
    platform_window().simulate_frame();
    return platform_window().last_scene();
  }
};

}  // namespace xmath::tests

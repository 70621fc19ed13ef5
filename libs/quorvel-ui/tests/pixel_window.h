#pragma once
// A real window of the application's components under Xvfb: the pixel
// tests' SDL platform (Mesa's software rasteriser, scale 1), the bundled fonts
// and icons, the component library and a Theme of the kit and mode asked
// for; a scene the test builds, a press on a named element, and the frame
// read back for comparison with a reference image.
//
//   testing_support::PrivateDisplay display;
//   PixelWindow w(1, true);
//   w.show(scene, "opener");
//   expect_matches_reference_in(folder, "drawer_shadow_ui_dark", w.pixels());

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bundled-fonts/bundled_fonts.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/tests/pixel_platform.h"
#include "loom-linux/tests/reference_images.h"
#include "loom/text/platform_text_system.h"
#include "quorvel-ui/tests/ui_window.h"

namespace quorvel_ui::tests {

using namespace std::chrono_literals;
using loom::geometry::px;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;
using loom_linux::testing_gl::RgbaImage;

class PixelWindow {
 public:
  // `setup` runs once the component library is set up, before the window
  // opens (globals an application's components read).
  explicit PixelWindow(std::uint8_t variant, bool dark, int width = 420, int height = 300,
                       const std::function<void(App&)>& setup = nullptr)
      : width(width), height(height) {
    auto created = loom_linux::testing_gl::make_pixel_platform();
    if (!created.ok()) {
      ADD_FAILURE() << created.error().display_chain();
      return;
    }
    platform = *created;
    std::vector<loom::text::FontData> fonts;
    for (const auto& f : bundled_fonts::font_files()) fonts.push_back(loom::text::FontData::from_static(f.bytes));
    EXPECT_TRUE(platform->text_system()->add_fonts(std::move(fonts)).ok());
    cell = loom::app::AppCell::create(platform);
    weak = loom::app::WeakApp(cell, platform->background_executor(), platform->foreground_executor());
    EXPECT_TRUE(weak.update([&](App& app) {
                      headless::init(app);
                      app.set_global(kit_theme(variant, dark));
                      app.set_asset_source(std::make_shared<IconAssets>());
                      if (setup) setup(app);
                      loom::window::WindowBuilder builder;
                      builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Components"), true};
                      builder.window_decorations = loom::platform::WindowDecorations::Client;
                      builder.window_bounds = loom::platform::WindowBounds {
                          loom::platform::WindowBoundsKind::Windowed, {{px(0), px(0)}, {px(float(width)), px(float(height))}}};
                      builder.build_root_view = [this](Window& w, App& app) -> Window::Renderer {
                        content = app.new_entity<Content>([&](auto&) { return Content {build}; });
                        components::window::window_root::new_entity(loom::components::AnyView::from(content), w, app);
                        return {};
                      };
                      handle = app.open_window(std::move(builder)).value();
                    }).ok());
    EXPECT_TRUE(weak.update_window(handle, [&](Window& w, App&) { sdl = dynamic_cast<SdlWindow*>(w.platform_window()); }).ok());
  }
  ~PixelWindow() {
    if (!platform) return;
    *build = nullptr;
    content = {};
    platform->run([&] { platform->quit(); });
  }
  bool ok() const { return sdl != nullptr; }
  template <class F>
  auto with_app(F&& f) {
    return weak.update(std::forward<F>(f)).value();
  }

  // Draws `scene`; with an opener's bounds name, presses it and lets the
  // popover come to rest.
  void show(Build scene, const std::optional<std::string>& opener_name = std::nullopt) {
    *build = std::move(scene);
    notify();
    frames(3);
    if (!opener_name) return;
    press(*opener_name);
  }
  void press(const std::string& name) {
    const auto opener = named(name);
    ASSERT_TRUE(opener);
    const int x = int(opener->origin.x.value + opener->size.width.value / 2);
    const int y = int(opener->origin.y.value + opener->size.height.value / 2);
    send(SDL_MOUSEMOTION, x, y);
    send(SDL_MOUSEBUTTONDOWN, x, y);
    send(SDL_MOUSEBUTTONUP, x, y);
    // The pointer leaves for a corner where nothing reacts to it.
    send(SDL_MOUSEMOTION, width - 2, 2);
    settle();
  }
  // Frames for half a second of real time: every motion at rest.
  void settle() {
    for (int i = 0; i < 25; ++i) {
      frames(1);
      std::this_thread::sleep_for(20ms);
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform->pump_pending();
      sdl->request_frame(true);
    }
  }
  void notify() {
    (void)weak.update([&](App& app) { app.notify(content.entity_id()); });
  }
  void change_theme(const std::function<void(theme::Theme&)>& f) {
    (void)weak.update([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { f(t); }); });
    notify();
  }
  RgbaImage pixels() {
    frames(1);
    RgbaImage out {std::uint32_t(width), std::uint32_t(height), {}};
    const auto* target = sdl->renderer().renderer().frame_target();
    if (target) out.pixels = target->read_pixels();
    return out;
  }
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    (void)weak.update_window(handle, [&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }

 private:
  int width;
  int height;
  void send(Uint32 type, int x, int y) {
    SDL_Event e {};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = sdl->sdl_id();
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = sdl->sdl_id();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    platform->handle_event(e);
  }

  std::shared_ptr<SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  loom::window::AnyWindowHandle handle;
  SdlWindow* sdl {nullptr};
  std::shared_ptr<Build> build = std::make_shared<Build>();
  loom::entity::Entity<Content> content;
};

}  // namespace quorvel_ui::tests

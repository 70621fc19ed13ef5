#pragma once
// A real window of the application's components drawn by the GPU renderer
// under Xvfb (Mesa's software rasteriser): the SDL platform with the
// bundled fonts and icons, a Theme of the kit and mode asked for, the
// window root over content the test builds, SDL mouse events injected and
// the frame read back as RGBA pixels.
//
//   PixelWindow w(1, true, 420, 300);
//   w.show([](Window&, App&) { return ...; });
//   expect_matches_reference_in(folder, "name", w.pixels());

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bundled-fonts/bundled_fonts.h"
#include "headless/xinit.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/tests/pixel_platform.h"
#include "loom-linux/tests/reference_images.h"
#include "loom-linux/tests/sdl_events.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/text/platform_text_system.h"
#include "quorvel-ui/components/window/window_root.h"
#include "ui_window.h"

namespace quorvel_ui::tests {

class PixelWindow {
 public:
  // `setup` runs once the Theme is set, before the window opens.
  PixelWindow(std::uint8_t variant, bool dark, int width, int height, const std::function<void(App&)>& setup = {})
      : m_width(width), m_height(height) {
    using loom::geometry::px;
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
    EXPECT_TRUE(weak.update_window(handle, [&](Window& w, App&) {
                      sdl = dynamic_cast<loom_linux::platform::SdlWindow*>(w.platform_window());
                    }).ok());
  }
  ~PixelWindow() {
    if (!platform) return;
    *build = nullptr;
    content = {};
    platform->run([&] { platform->quit(); });
  }
  PixelWindow(const PixelWindow&) = delete;
  PixelWindow& operator=(const PixelWindow&) = delete;

  bool ok() const { return sdl != nullptr; }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Draws what `b` builds, three frames.
  void show(Build b) {
    *build = std::move(b);
    notify();
    frames(3);
  }
  // Frames for half a second of real time: every motion at rest.
  void settle() {
    for (int i = 0; i < 25; ++i) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
  void update(const std::function<void(App&)>& f) {
    (void)weak.update([&](App& app) { f(app); });
    notify();
  }
  void change_theme(const std::function<void(theme::Theme&)>& f) {
    update([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { f(t); }); });
  }
  loom_linux::testing_gl::RgbaImage pixels() {
    frames(1);
    loom_linux::testing_gl::RgbaImage out {std::uint32_t(m_width), std::uint32_t(m_height), {}};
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
  template <class F>
  auto with_app(F&& f) {
    return weak.update(std::forward<F>(f)).value();
  }
  // Clicks the middle of the named element, leaves the pointer in a corner
  // where nothing reacts to it and lets every motion come to rest.
  void press(const std::string& name) {
    const auto target = named(name);
    ASSERT_TRUE(target);
    click(int(target->origin.x.value + target->size.width.value / 2), int(target->origin.y.value + target->size.height.value / 2));
    move(m_width - 2, 2);
    settle();
  }
  void move(int x, int y) { loom_linux::testing_gl::send_pointer_move(*platform, *sdl, x, y); }
  void click(int x, int y) { loom_linux::testing_gl::send_click(*platform, *sdl, x, y); }

 private:

  int m_width;
  int m_height;
  std::shared_ptr<loom_linux::platform::SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  loom::window::AnyWindowHandle handle;
  loom_linux::platform::SdlWindow* sdl {nullptr};
  std::shared_ptr<Build> build = std::make_shared<Build>();
  loom::entity::Entity<Content> content;
};

}  // namespace quorvel_ui::tests

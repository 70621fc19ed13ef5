#pragma once
// A real SDL window of an application on a private X display (Xvfb), drawn
// by the OpenGL renderer on Mesa's software rasteriser and read back from
// the screen: the TypstManager global with the built-in fonts, IBM Plex
// Sans (bundled) for the text around formulas, a root the test supplies.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "bundled-fonts/bundled_fonts.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/tests/reference_images.h"
#include "loom-linux/tests/screen_pixels.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom/text/font.h"
#include "loom/text/platform_text_system.h"
#include "testing/private_display.h"
#include "xmath/typst_manager.h"

namespace xmath::tests {

using SdlBuild = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

class SdlFormulaWindow {
 public:
  SdlFormulaWindow(int width, int height, const TypstManager& manager) : m_width(width), m_height(height) {
    // NOTE: Mesa's software driver keeps allocations of its own past the
    // last GL call; kept loaded, the leak suppressions match its frames.
    (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    if (!m_display.ok()) return;
    loom_linux::platform::SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.pool_threads = 1;
    options.scale_override = 1.0f;
    auto created = loom_linux::platform::SdlPlatform::create(options);
    if (!created.ok()) {
      ADD_FAILURE() << created.error().display_chain();
      return;
    }
    m_platform = *created;
    m_cell = loom::app::AppCell::create(m_platform);
    m_weak = loom::app::WeakApp(m_cell, m_platform->background_executor(), m_platform->foreground_executor());
    EXPECT_TRUE(m_weak.update([&](loom::app::App& app) {
                        std::vector<loom::text::FontData> fonts;
                        for (const auto& file : bundled_fonts::font_files())
                          fonts.push_back(loom::text::FontData::from_static(file.bytes));
                        if (auto text = app.platform().text_system()) (void)text->add_fonts(std::move(fonts));
                        app.set_global(manager);
                        loom::window::WindowBuilder builder;
                        builder.window_bounds = loom::platform::WindowBounds {
                            loom::platform::WindowBoundsKind::Windowed,
                            {{loom::geometry::px(0), loom::geometry::px(0)},
                             {loom::geometry::px(static_cast<float>(width)), loom::geometry::px(static_cast<float>(height))}}};
                        builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
                          return {};
                        };
                        m_handle = app.open_window(std::move(builder)).value();
                      }).ok());
    EXPECT_TRUE(m_weak.update_window(m_handle, [&](loom::window::Window& w, loom::app::App&) {
                        m_sdl = dynamic_cast<loom_linux::platform::SdlWindow*>(w.platform_window());
                        w.set_root([root = m_root](loom::window::Window& win, loom::app::App& app) {
                          return *root ? (*root)(win, app) : loom::components::empty();
                        });
                      }).ok());
  }
  ~SdlFormulaWindow() {
    *m_root = nullptr;
    if (m_platform) m_platform->run([&] { m_platform->quit(); });
  }
  SdlFormulaWindow(const SdlFormulaWindow&) = delete;
  SdlFormulaWindow& operator=(const SdlFormulaWindow&) = delete;

  bool ok() const { return m_sdl != nullptr; }

  // Draws `build` and reads back what the screen shows once two reads
  // agree (the X server shows a frame in its own time).
  loom_linux::testing_gl::RgbaImage capture(SdlBuild build) {
    *m_root = std::move(build);
    (void)m_weak.update_window(m_handle, [](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
    loom_linux::testing_gl::RgbaImage last;
    for (int attempt = 0; attempt < 200; ++attempt) {
      m_platform->pump_pending();
      m_sdl->request_frame(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      int x = 0;
      int y = 0;
      SDL_GetWindowPosition(m_sdl->sdl_window(), &x, &y);
      loom_linux::testing_gl::RgbaImage shot {static_cast<std::uint32_t>(m_width), static_cast<std::uint32_t>(m_height),
                                              loom_linux::testing_gl::screen_rgba(x, y, m_width, m_height)};
      const bool shown = (SDL_GetWindowFlags(m_sdl->sdl_window()) & SDL_WINDOW_SHOWN) != 0;
      if (attempt > 4 && shown && !shot.pixels.empty() && shot.pixels == last.pixels) return shot;
      last = std::move(shot);
    }
    ADD_FAILURE() << "the screen never settled";
    return last;
  }

  // Runs `f` on the window (for the layout's and the memos' state).
  void update(const std::function<void(loom::window::Window&, loom::app::App&)>& f) {
    (void)m_weak.update_window(m_handle, [&](loom::window::Window& w, loom::app::App& a) { f(w, a); });
  }

 private:
  int m_width;
  int m_height;
  testing_support::PrivateDisplay m_display;
  std::shared_ptr<loom_linux::platform::SdlPlatform> m_platform;
  std::shared_ptr<loom::app::AppCell> m_cell;
  loom::app::WeakApp m_weak;
  loom::window::AnyWindowHandle m_handle;
  loom_linux::platform::SdlWindow* m_sdl { nullptr };
  std::shared_ptr<SdlBuild> m_root = std::make_shared<SdlBuild>();
};

}  // namespace xmath::tests

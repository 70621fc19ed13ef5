// The title bar in a real SDL window of an application under a private X
// display: the painted buttons on the screen, the Close hover red, and
// clicks on the caption buttons minimising, maximising, restoring and
// closing the window through the platform's hit test (the first three
// with a window manager on the display); the window resized from every
// edge and corner, maximised and restored by double clicks on the drag
// area and asked for the manager's window menu by a right click, all with
// xdotool's pointer under openbox.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/tests/screen_pixels.h"
#include "loom-linux/tests/sdl_events.h"
#include "testing/private_display.h"
#include "title-bar/tests/title_bar_assets.h"
#include "title-bar/tests/window_menu_watch.h"
#include "testing/window_manager.h"
#include "title-bar/title_bar/title_bar.h"

namespace title_bar::tests {
namespace {

using loom::app::App;
using loom::geometry::px;
using loom::window::Window;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;

constexpr int kWidth = 300;
constexpr int kHeight = 120;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What the screen shows of the window.
struct Shot {
  std::vector<std::uint8_t> pixels;
  Rgb at(int x, int y) const {
    const std::size_t i = (std::size_t(y) * kWidth + std::size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // The darkest red channel in a square of the window.
  int darkest(int x0, int y0, int size) const {
    int out = 255;
    for (int y = y0; y < y0 + size; ++y)
      for (int x = x0; x < x0 + size; ++x) out = std::min(out, at(x, y).r);
    return out;
  }
};

class TitleBarSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // NOTE: Mesa's software driver keeps allocations of its own past the
    // last GL call; kept loaded, the leak suppressions match its frames.
    (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
    wm.emplace();
    loom_linux::platform::SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.pool_threads = 1;
    options.scale_override = 1.0f;
    auto created = SdlPlatform::create(options);
    ASSERT_TRUE(created.ok()) << created.error().display_chain();
    platform = *created;
    cell = loom::app::AppCell::create(platform);
    weak = loom::app::WeakApp(cell, platform->background_executor(), platform->foreground_executor());
    ASSERT_TRUE(weak.update([&](App& app) {
                      app.set_asset_source(assets);
                      loom::window::WindowBuilder builder;
                      // No system caption: the bar's buttons are the window's.
                      builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Title bar"), true};
                      builder.window_decorations = loom::platform::WindowDecorations::Client;
                      builder.window_bounds = loom::platform::WindowBounds {
                          loom::platform::WindowBoundsKind::Windowed, {{px(40), px(40)}, {px(kWidth), px(kHeight)}}};
                      builder.build_root_view = [](Window&, App&) -> Window::Renderer { return {}; };
                      handle = app.open_window(std::move(builder)).value();
                    }).ok());
    ASSERT_TRUE(weak.update_window(handle, [&](Window& w, App&) {
                      sdl = dynamic_cast<SdlWindow*>(w.platform_window());
                      w.set_root([](Window&, App&) {
                        return loom::components::div()
                            .style([](loom::style::StyleRefinement& s) {
                              s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                              s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                              s.background = loom::style::Background::solid(color::Hsla::white());
                            })
                            .child(title_bar::TitleBar(loom::element::ElementId::name("title-bar")).into_element())
                            .into_element();
                      });
                      w.request_redraw();
                    }).ok());
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(wait_for([&] { return (SDL_GetWindowFlags(sdl->sdl_window()) & SDL_WINDOW_SHOWN) != 0; }));
  }
  void TearDown() override {
    if (!platform) return;
    platform->run([&] { platform->quit(); });
  }

  // Pumps the platform's events and draws until `done` holds, for at most
  // five seconds.
  bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
      platform->pump_pending();
      if (window_open()) sdl->request_frame(true);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // A few rounds of events and frames, for what would follow at once.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      platform->pump_pending();
      sdl->request_frame(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool window_open() {
    bool open = false;
    (void)weak.update([&](App& app) { open = app.find_window(handle.id) != nullptr; });
    return open;
  }
  Uint32 flags() const { return SDL_GetWindowFlags(sdl->sdl_window()); }
  Shot shot() {
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl->sdl_window(), &x, &y);
    return {loom_linux::testing_gl::screen_rgba(x, y, kWidth, kHeight)};
  }
  void move(int x, int y) { loom_linux::testing_gl::send_pointer_move(*platform, *sdl, x, y); }
  void click(int x, int y) { loom_linux::testing_gl::send_click(*platform, *sdl, x, y); }
  // The centre of the caption button `from_right` buttons from the right
  // edge (0 close, 1 maximise or restore, 2 minimise).
  static int button_x(int width, int from_right) { return width - 35 * from_right - 18; }
  int width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl->sdl_window(), &w, &h);
    return w;
  }
  // Where the window is and how large: x, y, width, height.
  std::array<int, 4> geometry() const {
    std::array<int, 4> g {};
    SDL_GetWindowPosition(sdl->sdl_window(), &g[0], &g[1]);
    SDL_GetWindowSize(sdl->sdl_window(), &g[2], &g[3]);
    return g;
  }
  // xdotool's steps, one command after the other with pauses between
  // ("sleep MS"), while the main thread handles the window's events.
  void drive(std::vector<std::string> steps) {
    std::atomic<bool> done {false};
    std::thread driver([&] {
      for (const std::string& step : steps) {
        if (step.rfind("sleep ", 0) == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(6))));
        } else {
          (void)std::system(("xdotool " + step).c_str());
        }
      }
      done = true;
    });
    while (!done) {
      platform->pump_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    driver.join();
    settle();
  }
  static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  static bool xdotool_ok() { return std::system("command -v xdotool >/dev/null") == 0; }

  testing_support::PrivateDisplay display;
  std::optional<testing_support::WindowManager> wm;
  std::shared_ptr<RecordingIconAssets> assets = std::make_shared<RecordingIconAssets>();
  std::shared_ptr<SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  loom::window::AnyWindowHandle handle;
  SdlWindow* sdl { nullptr };
};

TEST_F(TitleBarSdl, TheScreenShowsTheGlyphsAndTheHoveredCloseButtonRed) {
  const Rgb red {232, 17, 32};
  Shot seen;
  ASSERT_TRUE(wait_for([&] {
    seen = shot();
    return seen.pixels.size() == std::size_t(kWidth) * kHeight * 4 && seen.at(5, 60) == (Rgb {255, 255, 255});
  }));
  // The minus, square and x glyphs are dark marks in the middle of each
  // white button; the drag area beside them is bare.
  for (int from_right = 0; from_right < 3; ++from_right) {
    EXPECT_LT(seen.darkest(button_x(kWidth, from_right) - 5, 12, 10), 220) << from_right;
  }
  EXPECT_EQ(seen.darkest(100, 5, 24), 255);
  EXPECT_EQ(seen.at(kWidth - 3, 2), (Rgb {255, 255, 255}));

  move(button_x(kWidth, 0), 17);
  ASSERT_TRUE(wait_for([&] {
    seen = shot();
    return seen.at(kWidth - 3, 2) == red;
  })) << "the corner of Close shows " << seen.at(kWidth - 3, 2).r << ", " << seen.at(kWidth - 3, 2).g;
  EXPECT_EQ(seen.at(kWidth - 34, 32), red);
  EXPECT_EQ(seen.at(kWidth - 36, 32), (Rgb {255, 255, 255})) << "Maximize only tints on its own hover";
}

TEST_F(TitleBarSdl, ClicksOnTheButtonsMaximiseRestoreMinimiseAndClose) {
  if (!wm->ok()) GTEST_SKIP() << "needs openbox";
  // A click on the drag area is the client's: nothing changes.
  click(100, 17);
  settle();
  EXPECT_FALSE(flags() & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));
  EXPECT_TRUE(window_open());

  // The platform's hit test hears the areas the bar marked.
  using loom_linux::platform::FrameHit;
  EXPECT_EQ(sdl->hit_test(100, 17), FrameHit::Draggable);
  EXPECT_EQ(sdl->hit_test(button_x(width(), 2), 17), FrameHit::MinButton);
  EXPECT_EQ(sdl->hit_test(button_x(width(), 1), 17), FrameHit::MaxButton);
  EXPECT_EQ(sdl->hit_test(button_x(width(), 0), 17), FrameHit::CloseButton);
  EXPECT_EQ(sdl->hit_test(100, 60), FrameHit::Normal);

  click(button_x(width(), 1), 17);
  ASSERT_TRUE(wait_for([&] { return (flags() & SDL_WINDOW_MAXIMIZED) != 0; })) << "flags " << flags();
  ASSERT_TRUE(wait_for([&] { return assets->loaded("lucide-icons/copy.svg"); })) << "Restore is shown";
  ASSERT_TRUE(wait_for([&] { return width() > kWidth; }));

  click(button_x(width(), 1), 17);
  ASSERT_TRUE(wait_for([&] { return (flags() & SDL_WINDOW_MAXIMIZED) == 0; })) << "Restore restores";

  click(button_x(width(), 2), 17);
  ASSERT_TRUE(wait_for([&] { return (flags() & SDL_WINDOW_MINIMIZED) != 0; }));
  SDL_RestoreWindow(sdl->sdl_window());
  ASSERT_TRUE(wait_for([&] { return (flags() & SDL_WINDOW_MINIMIZED) == 0; }));

  click(button_x(width(), 0), 17);
  ASSERT_TRUE(wait_for([&] { return !window_open(); })) << "Close closes";
}

// A window drawing its own title bar gets no system frame unless it names
// its decorations; one with the system's title bar keeps the frame.
TEST_F(TitleBarSdl, AWindowWithItsOwnTitleBarHasNoSystemFrameUnlessItNamesOne) {
  const auto open = [&](bool custom_title_bar) {
    Uint32 flags = 0;
    EXPECT_TRUE(weak.update([&](App& app) {
                      loom::window::WindowBuilder builder;
                      builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Other"), custom_title_bar};
                      builder.build_root_view = [](Window&, App&) -> Window::Renderer { return {}; };
                      auto other = app.open_window(std::move(builder)).value();
                      (void)app.update_window(other, [&](Window& w, App&) {
                        flags = SDL_GetWindowFlags(dynamic_cast<SdlWindow*>(w.platform_window())->sdl_window());
                        w.remove_window();
                      });
                    }).ok());
    return flags;
  };
  EXPECT_NE(open(true) & SDL_WINDOW_BORDERLESS, 0u);
  EXPECT_EQ(open(false) & SDL_WINDOW_BORDERLESS, 0u);
  EXPECT_NE(flags() & SDL_WINDOW_BORDERLESS, 0u) << "named client decorations";
}

// Each handle is pressed inside the window's band and dragged outwards:
// the window grows by the drag on that side (and moves with a left or top
// side), the others stay where they were.
TEST_F(TitleBarSdl, EveryEdgeAndCornerResizesTheWindow) {
  if (!wm->ok() || !xdotool_ok()) GTEST_SKIP() << "needs openbox and xdotool";
  struct Case {
    const char* handle;
    // The press, from the window's left and top (negative: from its right
    // and bottom), and the drag.
    int x, y, dx, dy;
  };
  const Case cases[] = {
      {"left", 2, 60, -30, 0},        {"right", -3, 60, 30, 0},       {"bottom", 150, -3, 0, 30},
      {"top", 150, 2, 0, -20},        {"top left", 2, 2, -20, -20},   {"top right", -2, 2, 20, -20},
      {"bottom left", 2, -2, -20, 20}, {"bottom right", -2, -2, 20, 20},
  };
  for (const Case& c : cases) {
    // Away from the screen's edges, which the pointer cannot pass.
    SDL_SetWindowPosition(sdl->sdl_window(), 150, 150);
    ASSERT_TRUE(wait_for([&] { return geometry()[0] == 150 && geometry()[1] == 150; })) << c.handle;
    const auto [x0, y0, w0, h0] = geometry();
    const int px = x0 + (c.x < 0 ? w0 + c.x : c.x), py = y0 + (c.y < 0 ? h0 + c.y : c.y);
    drive({"mousemove " + at(px, py), "sleep 100", "mousedown 1", "sleep 300", "mousemove " + at(px + c.dx / 2, py + c.dy / 2),
           "sleep 100", "mousemove " + at(px + c.dx, py + c.dy), "sleep 300", "mouseup 1", "sleep 100"});
    const bool left = c.x >= 0 && c.x < 10, top = c.y >= 0 && c.y < 10;
    const std::array<int, 4> expected {x0 + (left ? c.dx : 0), y0 + (top ? c.dy : 0), w0 + std::abs(c.dx),
                                       h0 + std::abs(c.dy)};
    std::array<int, 4> now {};
    EXPECT_TRUE(wait_for([&] {
      now = geometry();
      for (int i = 0; i < 4; ++i)
        if (std::abs(now[i] - expected[i]) > 2) return false;
      return true;
    })) << c.handle << ": " << now[0] << ", " << now[1] << " " << now[2] << " x " << now[3] << " where "
        << expected[0] << ", " << expected[1] << " " << expected[2] << " x " << expected[3] << " was due";
  }
}

TEST_F(TitleBarSdl, ADoubleClickOnTheDragAreaMaximisesAndTheNextRestores) {
  if (!wm->ok() || !xdotool_ok()) GTEST_SKIP() << "needs openbox and xdotool";
  const auto double_click = [&] {
    const auto [x0, y0, w0, h0] = geometry();
    (void)w0;
    (void)h0;
    drive({"mousemove " + at(x0 + 100, y0 + 17), "sleep 100", "mousedown 1", "sleep 60", "mouseup 1", "sleep 120",
           "mousedown 1", "sleep 60", "mouseup 1", "sleep 200"});
  };
  const auto before = geometry();
  double_click();
  ASSERT_TRUE(wait_for([&] { return (flags() & SDL_WINDOW_MAXIMIZED) != 0; })) << "flags " << flags();
  ASSERT_TRUE(wait_for([&] { return width() > kWidth; }));
  double_click();
  ASSERT_TRUE(wait_for([&] { return (flags() & SDL_WINDOW_MAXIMIZED) == 0; })) << "the next double click restores";
  std::array<int, 4> now {};
  EXPECT_TRUE(wait_for([&] { return (now = geometry())[2] == before[2] && now[3] == before[3]; }))
      << "restored to " << now[2] << " x " << now[3];
  // Two single clicks far apart in time are no double click.
  const auto [x0, y0, w0, h0] = geometry();
  (void)w0;
  (void)h0;
  drive({"mousemove " + at(x0 + 100, y0 + 17), "mousedown 1", "sleep 60", "mouseup 1", "sleep 700", "mousedown 1",
         "sleep 60", "mouseup 1", "sleep 200"});
  EXPECT_FALSE(flags() & SDL_WINDOW_MAXIMIZED);
}

// openbox offers no window menu for a right click; a manager that names
// _GTK_SHOW_WINDOW_MENU gets the request with the pointer's place.
TEST_F(TitleBarSdl, ARightClickOnTheDragAreaAsksTheManagerForItsWindowMenu) {
  if (!xdotool_ok()) GTEST_SKIP() << "needs xdotool";
  const auto [x0, y0, w0, h0] = geometry();
  (void)w0;
  (void)h0;
  drive({"mousemove " + at(x0 + 100, y0 + 17), "sleep 100", "click 3", "sleep 200"});
  EXPECT_TRUE(window_open());
  EXPECT_FALSE(flags() & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));

  WindowMenuWatch watch;
  ASSERT_TRUE(watch.ok());
  drive({"mousemove " + at(x0 + 110, y0 + 18), "sleep 100", "click 3", "sleep 200"});
  auto request = watch.next(std::chrono::seconds(10));
  ASSERT_TRUE(request) << "no window menu asked for";
  EXPECT_EQ(request->x, x0 + 110);
  EXPECT_EQ(request->y, y0 + 18);
  // Not over the client area, which is the application's.
  drive({"mousemove " + at(x0 + 100, y0 + 80), "sleep 100", "click 3", "sleep 200"});
  EXPECT_FALSE(watch.next(std::chrono::milliseconds(500)));
}

// Over each band the pointer shows its resize cursor; inside the window
// the application's style is back.
TEST_F(TitleBarSdl, TheBandsShowTheirResizeCursors) {
  const auto& cursors = platform->shared()->cursors;
  const int w = width();
  struct Probe {
    int x, y;
    std::uint8_t style;  // 8 left-right, 11 up-down, 12 and 13 the diagonals, 0 the arrow
  };
  const Probe probes[] = {{2, 60, 8}, {w - 2, 60, 8}, {150, kHeight - 2, 11}, {150, 2, 11}, {2, 2, 12},
                          {w - 2, kHeight - 2, 12}, {w - 2, 2, 13}, {2, kHeight - 2, 13}, {150, 60, 0}};
  for (const Probe& probe : probes) {
    move(probe.x, probe.y);
    EXPECT_NE(cursors[probe.style], nullptr) << probe.x << ", " << probe.y;
    EXPECT_EQ(SDL_GetCursor(), cursors[probe.style]) << probe.x << ", " << probe.y;
  }
}

TEST_F(TitleBarSdl, DraggingTheDragAreaMovesTheWindowAndTheClientAreaDoesNot) {
  if (!wm->ok() || !xdotool_ok()) GTEST_SKIP() << "needs openbox and xdotool";
  const auto position = [&] {
    std::array<int, 2> at {};
    SDL_GetWindowPosition(sdl->sdl_window(), &at[0], &at[1]);
    return at;
  };
  // The pointer goes down at a point of the window, moves by (60, 40) and
  // comes up, each step while the main thread handles the window's events.
  const auto drag = [&](int x, int y) {
    const auto [x0, y0] = position();
    drive({"mousemove " + at(x0 + x, y0 + y), "mousedown 1", "sleep 300", "mousemove " + at(x0 + x + 30, y0 + y + 20),
           "sleep 100", "mousemove " + at(x0 + x + 60, y0 + y + 40), "sleep 300", "mouseup 1"});
  };
  const auto start = position();
  drag(100, 60);
  EXPECT_EQ(position(), start) << "the client area does not move the window";
  drag(100, 17);
  std::array<int, 2> now {};
  EXPECT_TRUE(wait_for([&] {
    now = position();
    return std::abs(now[0] - (start[0] + 60)) <= 2 && std::abs(now[1] - (start[1] + 40)) <= 2;
  })) << "from " << start[0] << ", " << start[1] << " to " << now[0] << ", " << now[1];
}

}  // namespace
}  // namespace title_bar::tests

// The desktop's scale in a real SDL window of an application, on a private
// X display that reports 192 dpi and names Xft.dpi as xrdb sets it: the
// window opens at twice its logical size, its title bar's glyphs, icons and
// text rasterised at that scale (against reference pictures), its minimum
// size scaled with it; a live change of Xft.dpi (xrdb again) rescales the
// open window, to 1x and to a fractional 1.5x.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "bundled-fonts/bundled_fonts.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/text/font.h"
#include "loom/text/platform_text_system.h"
#include "loom/text/span.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/tests/reference_images.h"
#include "loom-linux/tests/screen_pixels.h"
#include "testing/private_display.h"
#include "testing/temp_dir.h"
#include "title-bar/tests/title_bar_assets.h"
#include "title-bar/title_bar/title_bar.h"

namespace title_bar::tests {
namespace {

using loom::app::App;
using loom::geometry::px;
using loom::window::Window;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;
using loom_linux::testing_gl::RgbaImage;

// Logical pixels: the window is 640 x 192 on the screen at 2x, 320 x 96 at 1x and 480 x 144 at
// 1.5x.
constexpr int kLogicalWidth = 320;
constexpr int kLogicalHeight = 96;

// Owns the private display, the platform and one open window. SetUp builds them in that order, and
// the helpers then read physical sizes and screen pixels through `sdl`, a borrowed pointer that is
// good only while the window is open.
class TitleBarScale : public ::testing::Test {
 protected:
  void SetUp() override {
    // NOTE: Mesa's software driver keeps allocations of its own past the
    // last GL call; kept loaded, the leak suppressions match its frames.
    (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    // Skipping returns from SetUp before the platform exists, which is why TearDown tests for
    // null.
    if (!display.ok() || std::system("command -v xrdb >/dev/null") != 0) GTEST_SKIP() << "needs Xvfb and xrdb";
    ::unsetenv("GDK_SCALE");
    // Xft.dpi has to be in place before the platform is created, as the test expects the window to
    // open at 2x without a later change.
    ASSERT_TRUE(set_xft_dpi(192));
    loom_linux::platform::SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.pool_threads = 1;
    auto created = SdlPlatform::create(options);
    ASSERT_TRUE(created.ok()) << created.error().display_chain();
    platform = *created;
    cell = loom::app::AppCell::create(platform);
    weak = loom::app::WeakApp(cell, platform->background_executor(), platform->foreground_executor());
    ASSERT_TRUE(weak.update([&](App& app) {
                      app.set_asset_source(assets);
                      std::vector<loom::text::FontData> fonts;
                      for (const auto& file : bundled_fonts::font_files())
                        fonts.push_back(loom::text::FontData::from_static(file.bytes));
                      // The fonts come from the bundled bytes and are added before the window
                      // opens, so the reference pictures do not hang on what the machine has
                      // installed.
                      if (auto text = app.platform().text_system()) (void)text->add_fonts(std::move(fonts));
                      loom::window::WindowBuilder builder;
                      builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Scale"), true};
                      builder.window_decorations = loom::platform::WindowDecorations::Client;
                      builder.window_bounds = loom::platform::WindowBounds {
                          loom::platform::WindowBoundsKind::Windowed, {{px(40), px(40)}, {px(kLogicalWidth), px(kLogicalHeight)}}};
                      // A logical size too: 200 x 60 becomes 400 x 120 at 2x and 300 x 90 at 1.5x.
                      builder.min_window_size = loom::geometry::Size<loom::geometry::Pixels> {px(200), px(60)};
                      builder.build_root_view = [](Window&, App&) -> Window::Renderer { return {}; };
                      handle = app.open_window(std::move(builder)).value();
                    }).ok());
    ASSERT_TRUE(weak.update_window(handle, [&](Window& w, App&) {
                      // The cast gives null for any other kind of platform window; the assertion
                      // after the update catches that.
                      sdl = dynamic_cast<SdlWindow*>(w.platform_window());
                      // Takes the place of the empty renderer the window was opened with.
                      w.set_root([](Window&, App&) {
                        using loom::style::StyleRefinement;
                        return loom::components::div()
                            .style([](StyleRefinement& s) {
                              s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                              s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                              s.background = loom::style::Background::solid(color::Hsla::white());
                              s.text.font_family = xstd::SharedString::from_static("IBM Plex Sans");
                              s.text.color = color::Hsla::black();
                            })
                            .child(title_bar::TitleBar(loom::element::ElementId::name("title-bar")).into_element())
                            .child(loom::components::div()
                                       .style([](StyleRefinement& s) {
                                         s.padding.left = loom::geometry::FixedLength::pixels(12);
                                       })
                                       .child(loom::text::span("Crisp glyphs at every scale"))
                                       .into_element())
                            .into_element();
                      });
                      w.request_redraw();
                    }).ok());
    ASSERT_NE(sdl, nullptr);
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped or failed SetUp as well, when there may be no
    // platform to quit.
    if (!platform) return;
    platform->run([&] { platform->quit(); });
  }

  // Sets Xft.dpi in the root's resources, as a desktop's settings do.
  bool set_xft_dpi(int dpi) {
    const auto file = dir / "resources";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before xrdb reads it.
    std::ofstream(file) << "Xft.dpi:\t" << dpi << "\n";
    // Merging replaces Xft.dpi and keeps the other resources; an exit status of 0 is success.
    return std::system(("xrdb -merge " + file.string()).c_str()) == 0;
  }
  std::array<int, 2> size() const {
    std::array<int, 2> s {};
    // These are physical pixels, unlike content_size(), which stays at the logical 320 wide.
    SDL_GetWindowSize(sdl->sdl_window(), &s[0], &s[1]);
    return s;
  }
  std::array<int, 2> minimum_size() const {
    std::array<int, 2> s {};
    SDL_GetWindowMinimumSize(sdl->sdl_window(), &s[0], &s[1]);
    return s;
  }
  // Pumps and draws until `done` holds, for at most ten seconds.
  bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      platform->pump_pending();
      sdl->request_frame(true);
      // Asked after the events and the frame of this round, so the condition sees what they
      // changed. 500 rounds of 20 ms make the ten seconds.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // What the screen shows of the window once two looks agree.
  RgbaImage shot() {
    RgbaImage last;
    for (int attempt = 0; attempt < 200; ++attempt) {
      platform->pump_pending();
      sdl->request_frame(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      int x = 0, y = 0;
      // Position and size are read anew for each look, because a change of scale resizes the
      // window while it is being watched.
      SDL_GetWindowPosition(sdl->sdl_window(), &x, &y);
      const auto [w, h] = size();
      RgbaImage now {std::uint32_t(w), std::uint32_t(h), loom_linux::testing_gl::screen_rgba(x, y, w, h)};
      // The looks of attempts 0 to 4 are never accepted, which gives a late frame time to arrive.
      // An empty grab is refused because two of them would compare equal and pass as a settled
      // screen.
      if (attempt > 4 && !now.pixels.empty() && now.pixels == last.pixels) return now;
      last = std::move(now);
    }
    // A non-fatal failure: the last look is still returned, and the caller's comparisons run on
    // it.
    ADD_FAILURE() << "the screen never settled";
    return last;
  }

  // Members are destroyed in reverse order, so the display declared first outlives the platform
  // and window that use it.
  testing_support::PrivateDisplay display {{.width = 2560, .height = 1600, .dpi = 192}};
  testing_support::TempDir dir;
  std::shared_ptr<RecordingIconAssets> assets = std::make_shared<RecordingIconAssets>();
  std::shared_ptr<SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  loom::window::AnyWindowHandle handle;
  SdlWindow* sdl { nullptr };
};

// 2x2 blocks of an image that are not one colour: none in a picture
// stretched from half its size.
std::size_t mixed_blocks(const RgbaImage& image) {
  std::size_t mixed = 0;
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    // Four bytes a pixel, row by row: in a 640 wide image pixel (3, 1) starts at (640 + 3) * 4 =
    // 2572. Alpha is left out of the comparison.
    const std::size_t i = (std::size_t(y) * image.width + x) * 4;
    return std::array<std::uint8_t, 3> {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
  };
  // Blocks start at even coordinates, where a doubled picture repeats one source pixel: (6, 4) to
  // (7, 5) all come from (3, 2). An odd last row or column is passed over.
  for (std::uint32_t y = 0; y + 1 < image.height; y += 2)
    for (std::uint32_t x = 0; x + 1 < image.width; x += 2)
      mixed += !(pixel(x, y) == pixel(x + 1, y) && pixel(x, y) == pixel(x, y + 1) && pixel(x, y) == pixel(x + 1, y + 1));
  return mixed;
}

// The three stages share one window and run in order, 2x, 1x, then 1.5x, each starting from the
// scale the one before left.
TEST_F(TitleBarScale, TheWindowOpensAtTheDesktopsScaleAndFollowsItsChanges) {
  // The scale is the dpi over 96: 192 / 96 = 2.
  EXPECT_EQ(platform->shared()->scale, 2.0f);
  ASSERT_FALSE(platform->displays().empty());
  EXPECT_EQ(platform->displays().front()->bounds().size.width.value, 1280.0f) << "logical pixels of the 2560 wide screen";
  EXPECT_EQ(sdl->scale_factor(), 2.0f);
  ASSERT_TRUE(wait_for([&] { return size() == std::array<int, 2> {2 * kLogicalWidth, 2 * kLogicalHeight}; }))
      << size()[0] << " x " << size()[1];
  EXPECT_EQ(minimum_size(), (std::array<int, 2> {400, 120}));
  EXPECT_EQ(sdl->content_size().width.value, float(kLogicalWidth)) << "the logical size stays";
  // The assets record each path asked for, so this holds the picture back until a frame has wanted
  // the Close glyph.
  ASSERT_TRUE(wait_for([&] { return assets->loaded("lucide-icons/x.svg"); }));
  const RgbaImage at_2x = shot();
  loom_linux::testing_gl::expect_matches_reference_in("libs/title-bar/tests/data/reference", "title_bar_at_2x", at_2x);
  EXPECT_GT(mixed_blocks(at_2x), 200u) << "drawn at 2x, not stretched from 1x";

  ASSERT_TRUE(set_xft_dpi(96));
  // Nothing but the resource changes here; the pumping in wait_for lets the platform notice it.
  // The scale and minimum size are checked without waiting, so they must be up to date once the
  // size is.
  ASSERT_TRUE(wait_for([&] { return size() == std::array<int, 2> {kLogicalWidth, kLogicalHeight}; }))
      << "a live change halves the window: " << size()[0] << " x " << size()[1];
  EXPECT_EQ(sdl->scale_factor(), 1.0f);
  EXPECT_EQ(minimum_size(), (std::array<int, 2> {200, 60}));
  loom_linux::testing_gl::expect_matches_reference_in("libs/title-bar/tests/data/reference", "title_bar_at_1x", shot());

  ASSERT_TRUE(set_xft_dpi(144));
  // 144 dpi is 1.5x, so 320 x 96 becomes 480 x 144; that the height equals the dpi is chance.
  ASSERT_TRUE(wait_for([&] { return size() == std::array<int, 2> {480, 144}; })) << size()[0] << " x " << size()[1];
  EXPECT_EQ(sdl->scale_factor(), 1.5f);
  EXPECT_EQ(minimum_size(), (std::array<int, 2> {300, 90}));
  loom_linux::testing_gl::expect_matches_reference_in("libs/title-bar/tests/data/reference", "title_bar_at_1_5x", shot());
}

}  // namespace
}  // namespace title_bar::tests

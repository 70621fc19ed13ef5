// Window drawing on real SDL windows under Xvfb: the scene reaches the
// screen, paints while minimised, restores, queued input, forced frames,
// failed resizes and a device loss recovered by the VSync thread.

#include <SDL2/SDL.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>

#include <gtest/gtest.h>

#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/platform/messages.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/platform/x11_window_requests.h"
#include "loom-linux/tests/gl_fixture.h"
#include "loom-linux/tests/reference_images.h"
#include "loom-linux/tests/screen_pixels.h"
#include "testing/private_display.h"
#include "testing/program_window.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {
namespace sdl_window_drawing_test {

using loom::platform::Pixels;

SdlPlatformOptions test_options(bool vsync = false) {
  // NOTE: the headless display keeps Mesa's driver loaded when SDL unloads
  // its GL library with the last window, so that the leak checker still
  // sees the driver's own allocations as the driver's.
  testing_gl::shared_devices();
  SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(vsync ? 16 : 0);
  options.use_portal = false;
  options.pool_threads = 2;
  options.scale_override = 1.0f;
  return options;
}

loom::platform::WindowParams params_at(float x, float y, float w, float h) {
  loom::platform::WindowParams params;
  params.show = true;
  params.bounds = {{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}};
  return params;
}

SdlWindow& as_sdl(std::unique_ptr<loom::platform::PlatformWindow>& window) {
  return *dynamic_cast<SdlWindow*>(window.get());
}

loom::scene::ScaledBounds bounds(float x, float y, float w, float h) {
  return {{Pixels {x}, Pixels {y}}, {Pixels {w}, Pixels {h}}};
}

loom::scene::Quad quad(loom::scene::ScaledBounds b, color::Hsla color, float radius = 0) {
  loom::scene::Quad q;
  q.bounds = b;
  q.content_mask = loom::scene::ContentMask::from_bounds(bounds(0, 0, 4000, 4000));
  q.fill = loom::style::Background::solid(color);
  q.corner_radii = {Pixels {radius}, Pixels {radius}, Pixels {radius}, Pixels {radius}};
  return q;
}

testing_gl::RgbaImage screen_pixels(int x, int y, int w, int h) {
  testing_gl::RgbaImage out {std::uint32_t(w), std::uint32_t(h), {}};
  out.pixels = testing_gl::screen_rgba(x, y, w, h);
  return out;
}

std::array<int, 3> rgb_at(const testing_gl::RgbaImage& image, int x, int y) {
  const std::size_t at = (std::size_t(y) * image.width + std::size_t(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// The window keeps its last frame: a frame that changes one quad shows on
// the screen with the rest as it was, one that changes nothing presents
// nothing, and the window uncovered is presented whole again.
TEST(SdlWindowDrawing, AChangedPartReachesTheScreenAndAnUnchangedFramePresentsNothing) {
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(300, 80, 120, 90));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SdlWindow& window = as_sdl(*opened);
  auto scene_with = [](color::Hsla corner) {
    loom::scene::Scene scene;
    scene.insert_primitive(quad(bounds(0, 0, 120, 90), {0.3333f, 1, 0.25f, 1}));
    scene.insert_primitive(quad(bounds(10, 10, 20, 20), corner));
    scene.finish();
    return scene;
  };
  const auto red = scene_with({0, 1, 0.5f, 1});
  const auto blue = scene_with({0.6667f, 1, 0.5f, 1});
  auto shows = [&](std::array<int, 3> corner) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window.sdl_window(), &x, &y);
    const auto image = screen_pixels(x, y, 120, 90);
    return image.pixels.size() == 120u * 90u * 4u && rgb_at(image, 15, 15) == corner &&
           rgb_at(image, 60, 60) == (std::array<int, 3> {0, 128, 0});
  };
  // Mapped in the X server's own time: drawn until shown.
  bool shown = false;
  for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
    platform->pump_pending();
    window.draw(red);
    shown = shows({255, 0, 0});
    if (!shown) SDL_Delay(20);
  }
  ASSERT_TRUE(shown);
  const std::size_t presented = window.renderer().frames_presented();
  window.draw(red);
  EXPECT_EQ(window.renderer().frames_presented(), presented) << "nothing changed, nothing presented";
  window.draw(blue);
  EXPECT_EQ(window.renderer().frames_presented(), presented + 1);
  EXPECT_EQ(window.renderer().renderer().shaded_pixels(), 20u * 20u);
  shown = false;
  for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
    shown = shows({0, 0, 255});
    if (!shown) SDL_Delay(20);
  }
  EXPECT_TRUE(shown) << "the changed quad on the screen, the rest as it was";
  window.renderer().present_whole_next();
  window.draw(blue);
  EXPECT_EQ(window.renderer().frames_presented(), presented + 2) << "uncovered, the frame is presented again";

  // Resized before its size event is read: the new back buffer holds
  // nothing kept, so the frame is drawn and presented whole at its size.
  SDL_SetWindowSize(window.sdl_window(), 140, 100);
  SDL_Delay(200);
  window.draw(red);
  shown = false;
  for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
    shown = shows({255, 0, 0});
    if (!shown) SDL_Delay(20);
  }
  EXPECT_TRUE(shown) << "the whole frame after a resize the window had not been told of";
}

TEST(SdlWindowDrawing, DirectCompositionIsDisabledByTrueOrOne) {
  EXPECT_TRUE(direct_composition_disabled("1"));
  EXPECT_TRUE(direct_composition_disabled("true"));
  EXPECT_FALSE(direct_composition_disabled(nullptr));
  EXPECT_FALSE(direct_composition_disabled("0"));
  EXPECT_FALSE(direct_composition_disabled("TRUE"));
  EXPECT_FALSE(direct_composition_disabled(""));
}

TEST(SdlWindowDrawing, TheScreenShowsTheDrawnScene) {
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(100, 80, 160, 120));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SdlWindow& window = as_sdl(*opened);
  platform->pump_pending();
  loom::scene::Scene scene;
  scene.insert_primitive(quad(bounds(0, 0, 80, 120), {0, 1, 0.5f, 1}));
  scene.insert_primitive(quad(bounds(90, 10, 60, 60), {0.6667f, 1, 0.5f, 1}, 30));
  scene.finish();
  struct Probe {
    int x, y;
    std::array<int, 3> rgb;
  };
  const Probe probes[] = {
      {10, 10, {255, 0, 0}},
      {79, 119, {255, 0, 0}},
      {85, 60, {255, 255, 255}},
      {120, 40, {0, 0, 255}},
      {91, 11, {255, 255, 255}},  // outside the blue circle, inside its bounds: the background
  };
  auto all_shown = [&](const testing_gl::RgbaImage& image) {
    if (image.pixels.size() != 160u * 120u * 4u) return false;
    for (const Probe& probe : probes)
      if (rgb_at(image, probe.x, probe.y) != probe.rgb) return false;
    return true;
  };
  // The X server maps the window in its own time (no window manager here),
  // and a loaded one may show a frame's first rows before the rest: draw
  // again until the screen shows the whole frame, within a bound.
  int x = 0, y = 0;
  testing_gl::RgbaImage shown;
  for (int attempt = 0; attempt < 100; ++attempt) {
    platform->pump_pending();
    window.draw(scene);
    SDL_GetWindowPosition(window.sdl_window(), &x, &y);
    shown = screen_pixels(x, y, 160, 120);
    if (all_shown(shown)) break;
    SDL_Delay(20);
  }
  EXPECT_GE(window.renderer().frames_presented(), 1u);
  ASSERT_EQ(shown.pixels.size(), 160u * 120u * 4u);
  testing_gl::write_png("/tmp/sdl_window_drawing.png", shown);
  for (const Probe& probe : probes)
    EXPECT_EQ(rgb_at(shown, probe.x, probe.y), probe.rgb) << "at " << probe.x << ", " << probe.y;
}

// Seen from outside (another X connection): whether the window is mapped.
bool mapped(testing_support::ProgramWindow& display, SdlWindow& window) {
  const auto id = x11_window_id(window.sdl_window());
  const auto all = display.mapped_windows_of(::getpid());
  return id && std::find(all.begin(), all.end(), *id) != all.end();
}

// A window to be shown stays unmapped until its first frame, and is mapped
// with that frame as its picture: from its first moment on the screen it
// shows the frame, never the black of a window nothing has drawn in.
TEST(SdlWindowDrawing, AWindowIsMappedWithItsFirstFrameAsItsFirstPicture) {
  // Nothing else on this display covers the window.
  testing_support::PrivateDisplay own;
  testing_support::ProgramWindow display;
  ASSERT_TRUE(own.ok() && display.ok());
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(300, 200, 160, 120));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SdlWindow& window = as_sdl(*opened);
  window.on_request_frame([](bool, bool) {});  // someone draws for it
  for (int i = 0; i < 5; ++i) platform->pump_pending();
  EXPECT_FALSE(mapped(display, window));

  loom::scene::Scene scene;
  scene.insert_primitive(quad(bounds(0, 0, 160, 120), {0, 1, 0.5f, 1}));
  scene.insert_primitive(quad(bounds(100, 20, 40, 80), {0.6667f, 1, 0.5f, 1}));
  scene.finish();
  window.draw(scene);
  // At once, without another frame or a wait.
  ASSERT_TRUE(mapped(display, window));
  EXPECT_TRUE(display.painted_throughout(*x11_window_id(window.sdl_window())));
  int x = 0, y = 0;
  SDL_GetWindowPosition(window.sdl_window(), &x, &y);
  const auto shown = screen_pixels(x, y, 160, 120);
  ASSERT_EQ(shown.pixels.size(), 160u * 120u * 4u);
  EXPECT_EQ(rgb_at(shown, 5, 5), (std::array<int, 3> {255, 0, 0}));
  EXPECT_EQ(rgb_at(shown, 159, 119), (std::array<int, 3> {255, 0, 0}));
  EXPECT_EQ(rgb_at(shown, 120, 60), (std::array<int, 3> {0, 0, 255}));
}

// A window no one draws for (no frame callback) is mapped as soon as the
// loop takes it, as it always was.
TEST(SdlWindowDrawing, AWindowNoOneDrawsForIsMappedByTheLoop) {
  testing_support::ProgramWindow display;
  ASSERT_TRUE(display.ok());
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(0, 0, 40, 30));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  platform->pump_pending();
  EXPECT_TRUE(mapped(display, as_sdl(*opened)));
}

// The window's GPU is its renderer's: here Mesa's software rasteriser,
// with the driver text GL reports.
TEST(SdlWindowDrawing, GpuSpecsDescribeTheRenderersDevices) {
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(100, 80, 32, 32));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SdlWindow& window = as_sdl(*opened);
  // Read through the framework's interface.
  const auto specs = static_cast<loom::platform::PlatformWindow&>(window).gpu_specs();
  ASSERT_TRUE(specs.has_value());
  const auto& devices = *window.renderer().renderer().devices();
  EXPECT_TRUE(specs->is_software_emulated) << specs->device_name;
  EXPECT_EQ(specs->device_name, devices.renderer_text());
  EXPECT_NE(specs->device_name.find("llvmpipe"), std::string::npos) << specs->device_name;
  EXPECT_EQ(specs->driver_info, devices.version_text());
  EXPECT_FALSE(specs->driver_info.empty());
  // Mesa is none of the three named vendors.
  EXPECT_EQ(specs->driver_name.rfind("Unknown Vendor (ID: 0x", 0), 0u) << specs->driver_name;
}

TEST(SdlWindowDrawing, PaintsQueueInputFirstAndParkWhileMinimised) {
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(0, 0, 64, 48));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SdlWindow& window = as_sdl(*opened);
  std::vector<std::string> steps;
  window.on_request_frame([&](bool first, bool force) {
    EXPECT_FALSE(first);
    steps.push_back(force ? "frame forced" : "frame");
  });
  window.on_input([&](const loom::window::PlatformInput& input) {
    steps.push_back(std::holds_alternative<loom::window::PinchEvent>(input) ? "pinch" : "scroll");
    return loom::window::DispatchEventResult {};
  });
  window.on_resize([&] { steps.push_back("resize"); });
  window.queue_input(loom::window::ScrollWheelEvent {});
  window.queue_input(loom::window::PinchEvent {});
  window.request_frame(false);
  window.request_frame(false);
  EXPECT_EQ(steps, (std::vector<std::string> {"scroll", "pinch", "frame", "frame"}));

  steps.clear();
  SDL_Event event {};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window.sdl_id();
  event.window.event = SDL_WINDOWEVENT_MINIMIZED;
  window.handle_event(event);
  window.request_frame(false);
  EXPECT_TRUE(steps.empty());
  const auto size_before = window.renderer().renderer().size();
  event.window.event = SDL_WINDOWEVENT_RESTORED;
  window.handle_event(event);
  window.request_frame(true);
  EXPECT_EQ(steps, (std::vector<std::string> {"resize", "frame forced"}));
  EXPECT_EQ(window.renderer().renderer().size(), size_before);
}

// A frame event paints only the windows that asked since the last one,
// each once however often it asked; a frame asks for no next one.
TEST(SdlWindowDrawing, AFrameEventPaintsOnlyTheWindowsThatAsked) {
  auto platform = *SdlPlatform::create(test_options());
  auto first = platform->open_window({}, params_at(0, 0, 40, 30));
  auto second = platform->open_window({}, params_at(50, 0, 40, 30));
  ASSERT_TRUE(first.ok() && second.ok());
  SdlWindow* windows[] = {&as_sdl(*first), &as_sdl(*second)};
  std::array<int, 2> paced {0, 0};  // exposures paint with force and are not counted
  for (int i = 0; i < 2; ++i)
    windows[i]->on_request_frame([&paced, i](bool, bool force) { paced[i] += force ? 0 : 1; });
  // One frame event, as the VSync thread queues it, after the asks.
  auto tick = [&](std::initializer_list<int> asking) {
    for (int i : asking) windows[i]->invalidate();
    EXPECT_TRUE(push_frame_tick());
    platform->pump_pending();
    return paced;
  };
  EXPECT_EQ(tick({}), (std::array<int, 2> {0, 0}));
  EXPECT_EQ(tick({1, 1}), (std::array<int, 2> {0, 1}));
  EXPECT_EQ(tick({}), (std::array<int, 2> {0, 1}));
  EXPECT_EQ(tick({0, 1}), (std::array<int, 2> {1, 2}));
}

TEST(SdlWindowDrawing, AFailedRendererResizeInvalidatesTheDevices) {
  auto platform = *SdlPlatform::create(test_options());
  auto opened = platform->open_window({}, params_at(0, 0, 32, 32));
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SdlWindow& window = as_sdl(*opened);
  std::atomic<bool> invalid { false };
  xlog::ScopedCapture capture;
  window.renderer().resize(100000, 4, invalid);
  EXPECT_TRUE(invalid);
  EXPECT_TRUE(capture.contains("loom_linux::events", "Failed to resize renderer, invalidating devices: "));
  // Until a good resize the window draws nothing, and says so.
  loom::scene::Scene scene;
  scene.finish();
  window.draw(scene);
  EXPECT_EQ(window.renderer().frames_presented(), 0u);
  invalid = false;
  window.renderer().resize(32, 32, invalid);
  EXPECT_FALSE(invalid);
  window.draw(scene);
  EXPECT_EQ(window.renderer().frames_presented(), 1u);
}

// The device hook reports a loss, found when a window next asks for a
// frame; the VSync thread rebuilds every window's renderer from new
// devices (which then skips draws), then forces a draw that clears the
// skip flag.
TEST(SdlWindowDrawing, AnInjectedLossRecoversEveryWindow) {
  auto platform = *SdlPlatform::create(test_options(true));
  auto first = platform->open_window({}, params_at(0, 0, 40, 30));
  auto second = platform->open_window({}, params_at(50, 0, 40, 30));
  ASSERT_TRUE(first.ok() && second.ok());
  SdlWindow* windows[] = {&as_sdl(*first), &as_sdl(*second)};
  for (SdlWindow* window : windows) window->on_request_frame([](bool, bool) {});
  const auto old_devices = platform->shared()->gpu_devices;
  auto recovered = [&] {
    for (SdlWindow* window : windows) {
      const auto& r = window->renderer().renderer();
      if (r.devices() == old_devices || r.skips_draws()) return false;
    }
    return true;
  };
  std::thread watcher;
  xlog::ScopedCapture capture;
  platform->run([&] {
    old_devices->inject_loss_for_testing();
    windows[0]->invalidate();
    watcher = std::thread([&] {
      // Bounded: fails rather than hangs when recovery never comes.
      for (int i = 0; i < 500; ++i) {
        bool done = false;
        platform->send_to_main_thread([&] { done = recovered(); });
        if (done) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      platform->quit();
    });
  });
  watcher.join();
  EXPECT_TRUE(recovered());
  EXPECT_TRUE(capture.contains("loom_linux::platform", "GL device lost detected: "));
  EXPECT_NE(platform->shared()->gpu_devices, old_devices);
  for (SdlWindow* window : windows)
    EXPECT_EQ(window->renderer().renderer().devices(), platform->shared()->gpu_devices);
  // The new devices draw.
  loom::scene::Scene scene;
  scene.finish();
  const std::size_t presented = windows[0]->renderer().frames_presented();
  windows[0]->draw(scene);
  EXPECT_EQ(windows[0]->renderer().frames_presented(), presented + 1);
}

}  // namespace sdl_window_drawing_test
}  // namespace loom_linux::platform

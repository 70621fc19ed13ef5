#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loom/scene/scene.h"
#include "loom-linux/platform/messages.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/x11_window_requests.h"
#include "testing/private_display.h"
#include "testing/window_manager.h"

// Last: its macros (None, Bool...) would reach the headers above.
#include <X11/Xlib.h>

namespace loom_linux::platform {
namespace {

SdlPlatformOptions test_options() {
  SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 2;
  return options;
}

// Sets an environment variable for a scope, and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// Without its display the program stops with the reason, instead of
// running on SDL's offscreen driver with windows no one sees; a driver
// named by the user is still taken.
TEST(SdlPlatform, ADisplayThatCannotBeOpenedIsAnErrorUnlessAnotherDriverIsNamed) {
  ScopedEnv display("DISPLAY", ":4093");
  {
    auto created = SdlPlatform::create(test_options());
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.error().display_chain().find("unable to start SDL video"), std::string::npos)
        << created.error().display_chain();
  }
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  auto created = SdlPlatform::create(test_options());
  ASSERT_TRUE(created.ok()) << created.error().display_chain();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
}

TEST(SdlPlatform, RunsLaunchSentWorkAndQuitsOnceWithoutHangingSenders) {
  auto created = SdlPlatform::create(test_options());
  ASSERT_TRUE(created.ok()) << created.error().display_chain();
  auto platform = *created;
  bool sent_ran = false;
  int quit_calls = 0;
  std::thread sender;
  platform->set_quit_callback([&] { ++quit_calls; });
  platform->run([&] {
    // A message with a wrong validation number is ignored.
    push_message(Message::Quit, platform->validation_number() + 1);
    sender = std::thread([&] {
      EXPECT_TRUE(platform->send_to_main_thread([&] { sent_ran = true; }));
      platform->quit();
    });
  });
  sender.join();
  EXPECT_TRUE(sent_ran);
  EXPECT_EQ(quit_calls, 1);
  // After the loop a sender gets false at once.
  std::thread late([&] { EXPECT_FALSE(platform->send_to_main_thread([] {})); });
  late.join();
}

TEST(SdlPlatform, ATerminationRequestEndsTheLoopThroughTheQuitHook) {
  auto platform = *SdlPlatform::create(test_options());
  int quit_calls = 0;
  platform->set_quit_callback([&] { ++quit_calls; });
  platform->run([&] {
    // What SDL's SIGTERM and SIGINT handlers post.
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
  });
  EXPECT_EQ(quit_calls, 1);
}

TEST(SdlPlatform, HiddenWindowKeepsItsPlacementUntilActivated) {
  auto platform = *SdlPlatform::create(test_options());
  loom::platform::WindowParams params;
  params.show = false;
  params.bounds = {{loom::platform::Pixels(-9000), loom::platform::Pixels(0)},
                   {loom::platform::Pixels(300), loom::platform::Pixels(200)}};
  auto opened = platform->open_window({}, params);
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  auto* window = dynamic_cast<SdlWindow*>(opened->get());
  ASSERT_TRUE(window->pending_placement());
  // Off every display: the default bounds, centred on the 1280 x 800 screen.
  EXPECT_EQ(window->pending_placement()->bounds.size.width.value, 1024);
  window->zoom();
  EXPECT_EQ(window->pending_placement()->state, OpenState::Maximized);
  window->activate();
  platform->run([&] { platform->quit(); });
  EXPECT_FALSE(window->pending_placement());
  // Events for a closed window are ignored.
  const std::uint32_t id = window->sdl_id();
  opened->reset();
  SDL_Event event {};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = id;
  platform->handle_event(event);
}

loom::executor::Task<void> busy_while_events_come(std::vector<SDL_Event> events) {
  for (SDL_Event& event : events) EXPECT_EQ(SDL_PushEvent(&event), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  co_return;
}

loom::executor::Task<void> quit_later(SdlPlatform* platform) {
  platform->quit();
  co_return;
}

// Input read between two pieces of queued work, once the loop has spent its
// share on them, still comes after the focus change queued before it: a key
// pressed in a window just given the keyboard finds that window active (a
// key that closes the active window closes the one it was pressed in).
TEST(SdlPlatform, AKeyReadWhileTheLoopIsBusyFindsTheWindowItWasPressedInActive) {
  auto platform = *SdlPlatform::create(test_options());
  loom::platform::WindowParams params;
  params.show = false;
  const loom::window::AnyWindowHandle first_handle {{1, 1}, {}}, second_handle {{2, 1}, {}};
  auto first = platform->open_window(first_handle, params);
  auto second = platform->open_window(second_handle, params);
  ASSERT_TRUE(first.ok() && second.ok());
  std::vector<std::optional<loom::window::AnyWindowHandle>> active_at_input;
  dynamic_cast<SdlWindow&>(**second).on_input([&](const loom::window::PlatformInput&) {
    active_at_input.push_back(platform->active_window());
    return loom::window::DispatchEventResult {};
  });
  const auto window_event = [](const std::unique_ptr<loom::platform::PlatformWindow>& window, SDL_WindowEventID id) {
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = dynamic_cast<SdlWindow&>(*window).sdl_id();
    e.window.event = static_cast<Uint8>(id);
    return e;
  };
  // The window manager moves the keyboard and a key is pressed while queued
  // work runs past the loop's share.
  std::vector<SDL_Event> events = {window_event(*first, SDL_WINDOWEVENT_FOCUS_GAINED),
                                   window_event(*first, SDL_WINDOWEVENT_FOCUS_LOST),
                                   window_event(*second, SDL_WINDOWEVENT_FOCUS_GAINED), SDL_Event {}};
  events[3].type = SDL_KEYDOWN;
  events[3].key.windowID = dynamic_cast<SdlWindow&>(**second).sdl_id();
  events[3].key.keysym.scancode = SDL_SCANCODE_W;
  events[3].key.keysym.mod = KMOD_LCTRL;
  platform->run([&] {
    platform->foreground_executor().spawn(busy_while_events_come(std::move(events))).detach();
    platform->foreground_executor().spawn(quit_later(platform.get())).detach();
  });
  ASSERT_FALSE(active_at_input.empty());
  EXPECT_EQ(active_at_input.front(), std::optional(second_handle));
}

// Pumps SDL's events until `sdl` has the keyboard; false after a bound.
bool keyboard_reaches(SDL_Window* sdl) {
  for (int i = 0; i < 1000 && SDL_GetKeyboardFocus() != sdl; ++i) {
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return SDL_GetKeyboardFocus() == sdl;
}

TEST(SdlPlatform, ActivationBringsTheWindowsOverAnotherApplicationsWindowOnceTheLoopRuns) {
  // The focus of a display is shared by every test on it: another test's
  // window shown meanwhile would take it.
  testing_support::PrivateDisplay display;
  auto platform = *SdlPlatform::create(test_options());
  loom::platform::WindowParams params;
  params.bounds = {{loom::platform::Pixels(0), loom::platform::Pixels(0)},
                   {loom::platform::Pixels(200), loom::platform::Pixels(150)}};
  // Opened without taking the front, so only the activation brings it.
  params.focus = false;
  auto first = platform->open_window({}, params);
  ASSERT_TRUE(first.ok()) << first.error().display_chain();
  // Asked before the last window opens, as the start does.
  platform->activate(true);
  auto second = platform->open_window({}, params);
  ASSERT_TRUE(second.ok());
  SDL_Window* newest = dynamic_cast<SdlWindow*>(second->get())->sdl_window();
  // Another program's window over ours, with the keyboard.
  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 300, 300, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  SDL_RaiseWindow(other);
  SDL_SetWindowInputFocus(other);
  ASSERT_TRUE(keyboard_reaches(other));
  platform->run([&] { platform->quit(); });
  EXPECT_TRUE(keyboard_reaches(newest));
  SDL_DestroyWindow(other);
}

// A window still waiting for its first frame when the start activates the
// program comes up in front with that frame, and takes the keyboard.
TEST(SdlPlatform, ActivationBeforeTheFirstFrameBringsTheWindowWithIt) {
  testing_support::PrivateDisplay display;
  auto platform = *SdlPlatform::create(test_options());
  loom::platform::WindowParams params;
  params.bounds = {{loom::platform::Pixels(0), loom::platform::Pixels(0)},
                   {loom::platform::Pixels(200), loom::platform::Pixels(150)}};
  params.focus = false;
  auto opened = platform->open_window({}, params);
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  auto* window = dynamic_cast<SdlWindow*>(opened->get());
  window->on_request_frame([](bool, bool) {});
  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 300, 300, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  SDL_RaiseWindow(other);
  SDL_SetWindowInputFocus(other);
  ASSERT_TRUE(keyboard_reaches(other));
  platform->activate(true);
  platform->pump_pending();  // the activation and the window's showing run
  EXPECT_FALSE(SDL_GetWindowFlags(window->sdl_window()) & SDL_WINDOW_SHOWN);
  loom::scene::Scene scene;
  scene.finish();
  window->draw(scene);
  EXPECT_TRUE(SDL_GetWindowFlags(window->sdl_window()) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(keyboard_reaches(window->sdl_window()));
  SDL_DestroyWindow(other);
}

// What the server says of a window, read on a connection of the test's own.
struct ServerView {
  Display* display = XOpenDisplay(nullptr);
  ~ServerView() {
    if (display) XCloseDisplay(display);
  }
  bool viewable(Window window) {
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  }
  bool focused(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
  }
};

// Minimised a moment ago, before the loop has read the window manager's
// events, so that SDL still reads the window as shown: the activation asks
// the server, and the window comes back in front with the keyboard.
TEST(SdlPlatform, AWindowMinimisedBeforeTheLoopHeardOfItComesBackWhenPresented) {
  testing_support::PrivateDisplay display;
  testing_support::WindowManager manager;
  if (!display.ok() || !manager.ok()) GTEST_SKIP() << "needs Xvfb and openbox";
  auto platform = *SdlPlatform::create(test_options());
  loom::platform::WindowParams params;
  params.bounds = {{loom::platform::Pixels(40), loom::platform::Pixels(40)},
                   {loom::platform::Pixels(200), loom::platform::Pixels(150)}};
  auto opened = platform->open_window({}, params);
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  SDL_Window* sdl = dynamic_cast<SdlWindow*>(opened->get())->sdl_window();
  const Window window = static_cast<Window>(*x11_window_id(sdl));
  ServerView server;
  ASSERT_TRUE(server.display);
  const auto until = [&](const std::function<bool()>& done, bool pump) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      if (pump) platform->pump_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  ASSERT_TRUE(until([&] { return server.viewable(window) && server.focused(window); }, true));

  XIconifyWindow(server.display, window, DefaultScreen(server.display));
  XFlush(server.display);
  ASSERT_TRUE(until([&] { return !server.viewable(window); }, false));
  ASSERT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) << "the loop has not read the events yet";

  ASSERT_TRUE(present_window(sdl));
  EXPECT_TRUE(until([&] { return server.viewable(window) && server.focused(window); }, true));
  EXPECT_TRUE(until([&] { return !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED); }, true)) << "SDL hears of it";
}

TEST(SdlPlatform, OperationsThisPlatformDoesNotOfferAnswerWithTheirErrors) {
  auto platform = *SdlPlatform::create(test_options());
  auto sources = platform->screen_capture_sources().try_receive();
  ASSERT_TRUE(sources.has_value());
  ASSERT_FALSE(sources->ok());
  EXPECT_EQ(sources->error().display_chain(), "screen capture was not compiled into this build");

  auto registered = platform->register_url_scheme("quorvel");
  ASSERT_TRUE(registered.is_finished());
  auto outcome = registered.take_output();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().display_chain(), "register_url_scheme unimplemented");

  loom::platform::WindowParams params;
  params.show = false;
  params.bounds = {{loom::platform::Pixels(0), loom::platform::Pixels(0)},
                   {loom::platform::Pixels(100), loom::platform::Pixels(80)}};
  auto opened = platform->open_window({}, params);
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  auto image = (*opened)->render_to_image(loom::scene::Scene {});
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error().display_chain(), "render_to_image not implemented for this platform");

  auto helper = platform->not_yet_implemented("quorvel-helper");
  ASSERT_FALSE(helper.ok());
  EXPECT_EQ(helper.error().display_chain(), "not yet implemented");
  platform->hide();
  platform->drop_args_noop({"--one"});
  loom::platform::PlatformWindow& window = **opened;
  EXPECT_EQ(window.tabbed_windows(), std::nullopt);
  EXPECT_FALSE(window.tab_bar_visible());
  auto calls = std::make_shared<int>(0);
  window.on_move_tab_to_new_window([calls] { ++*calls; });
  window.on_merge_all_windows([calls] { ++*calls; });
  window.on_select_next_tab([calls] { ++*calls; });
  window.on_select_previous_tab([calls] { ++*calls; });
  window.on_toggle_tab_bar([calls] { ++*calls; });
  // Dropped as they were handed over.
  EXPECT_EQ(calls.use_count(), 1);
  EXPECT_EQ(window.frame_decorations().kind, loom::platform::WindowDecorations::Server);
  EXPECT_EQ(window.frame_decorations().tiling, loom::platform::Tiling {});
  platform->run([&] { platform->quit(); });
  EXPECT_EQ(*calls, 0);
}

TEST(SdlPlatformDeathTest, HidingOtherApplicationsStops) {
  EXPECT_DEATH((*SdlPlatform::create(test_options()))->hide_other_apps(), "not implemented");
  EXPECT_DEATH((*SdlPlatform::create(test_options()))->unhide_other_apps(), "not implemented");
}

}  // namespace
}  // namespace loom_linux::platform

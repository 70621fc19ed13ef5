// The platform's X error handler: an event sent to a window already gone,
// as SDL's wake-up of its waiting loop from another thread may be when the
// window closes at the same time, ends nothing, before SDL's video starts,
// while it runs and after it ends; every other error still ends the
// process as Xlib's own handler does. Each case runs in a child process:
// Xlib's handler ends the process it runs in.

#include "loom-linux/platform/x11_errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "loom-linux/platform/sdl_platform.h"
#include "testing/private_display.h"

// Last: its macros (None, Bool...) would reach the headers above.
#include <X11/Xlib.h>

namespace loom_linux::platform {
namespace {

// A window made and destroyed on one connection, then asked of on another
// (as SDL's wake-ups go through a connection of their own); `ask` makes
// the request, which fails with BadWindow.
template <class Ask>
void ask_of_a_window_gone(Ask ask) {
  Display* owner = XOpenDisplay(nullptr);
  Display* other = XOpenDisplay(nullptr);
  if (!owner || !other) std::_Exit(3);
  const Window gone = XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 1, 1, 0, 0, 0);
  XSync(owner, False);
  XDestroyWindow(owner, gone);
  XSync(owner, False);
  ask(other, gone);
  XSync(other, False);
  XCloseDisplay(other);
  XCloseDisplay(owner);
}

void send_to(Display* display, Window window) {
  XEvent event {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WAKE_UP", False);
  event.xclient.format = 8;
  XSendEvent(display, window, False, NoEventMask, &event);
}

SdlPlatformOptions quiet_options() {
  SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 1;
  return options;
}

TEST(X11ErrorsDeathTest, AnEventSentToAWindowAlreadyGoneEndsNothingBeforeDuringOrAfterSdl) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "needs Xvfb";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::PrivateDisplay display;
        if (!display.ok()) std::_Exit(2);
        // The platform installs the handler before SDL's video starts,
        // which puts its own in front while it runs.
        auto created = SdlPlatform::create(quiet_options());
        if (!created.ok()) std::_Exit(4);
        std::shared_ptr<SdlPlatform> platform = std::move(created).value();
        ask_of_a_window_gone(send_to);
        // SDL's video ends with the platform.
        platform.reset();
        ask_of_a_window_gone(send_to);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(X11ErrorsDeathTest, AnyOtherErrorStillEndsTheProcessAsXlibsOwnHandlerDoes) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "needs Xvfb";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::PrivateDisplay display;
        if (!display.ok()) std::_Exit(2);
        x11_errors::install();
        ask_of_a_window_gone([](Display* other, Window gone) { XMapWindow(other, gone); });
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
}  // namespace loom_linux::platform

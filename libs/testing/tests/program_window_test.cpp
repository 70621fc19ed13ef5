#include "testing/program_window.h"

#include "testing/private_display.h"

// gtest before Xlib: Xlib's macros (None, Bool) break gtest's names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <tuple>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testing_support {
namespace {

// Windows made as a program and a window manager make them: a top-level
// window carrying the program's pid, straight under the root or inside
// frames the manager put around it.
class ProgramWindowTest : public ::testing::Test {
 protected:
  Display* x = XOpenDisplay(nullptr);

  void TearDown() override {
    if (x) XCloseDisplay(x);
  }

  Window window_under(Window parent) {
    Window w = XCreateSimpleWindow(x, parent, 0, 0, 40, 30, 0, 0, 0);
    XMapWindow(x, w);
    return w;
  }
  void mark(Window w, pid_t pid) {
    const unsigned long value = static_cast<unsigned long>(pid);
    XChangeProperty(x, w, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(x, False);
  }
};

TEST_F(ProgramWindowTest, TheProgramsWindowIsFoundUnderTheRootOrInsideFrames) {
  ASSERT_NE(x, nullptr) << "no X display";
  ProgramWindow display;
  const Window root = DefaultRootWindow(x);
  const pid_t base = ::getpid() + 100000;
  struct Case {
    const char* name;
    int frames;  // around the program's window
  };
  const Case cases[] = {{"no window manager", 0}, {"one frame", 1}, {"a frame in a frame", 2}};
  pid_t pid = base;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++pid;
    Window parent = root;
    for (int i = 0; i < c.frames; ++i) parent = window_under(parent);
    const Window program = window_under(parent);
    mark(program, pid);
    EXPECT_EQ(display.mapped_window_of(pid), program);
    EXPECT_EQ(display.mapped_window_of(pid + 1000), std::nullopt);
  }
  // An unmapped window is not there yet.
  const Window hidden = XCreateSimpleWindow(x, window_under(root), 0, 0, 40, 30, 0, 0, 0);
  mark(hidden, base);
  EXPECT_EQ(display.mapped_window_of(base), std::nullopt);
}

TEST_F(ProgramWindowTest, AWindowsSizeIsItsWidthAndHeight) {
  ASSERT_NE(x, nullptr) << "no X display";
  ProgramWindow display;
  const Window w = window_under(DefaultRootWindow(x));
  XSync(x, False);
  EXPECT_EQ(display.size(w), std::optional(std::pair(40, 30)));
  XResizeWindow(x, w, 120, 70);
  XSync(x, False);
  EXPECT_EQ(display.size(w), std::optional(std::pair(120, 70)));
}

// A change drawn in one part of a window changes the hash of the areas
// over it and of the whole window, and no other area's; its pixels read
// as drawn.
TEST(ProgramWindowPicture, AnAreasHashAndItsPixelsFollowWhatIsDrawn) {
  PrivateDisplay server;
  if (!server.ok()) GTEST_SKIP() << "needs Xvfb";
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  ProgramWindow display;
  const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 40, 30, 0, 0, BlackPixel(x, DefaultScreen(x)));
  XMapWindow(x, w);
  XSync(x, False);
  using Area = ProgramWindow::Area;
  const Area apart {0, 0, 10, 10};
  const Area over {18, 8, 14, 14};
  const Area past_the_edge {30, 20, 100, 100};
  const auto whole = display.picture_hash(w);
  const auto apart_before = display.picture_hash(w, apart);
  const auto over_before = display.picture_hash(w, over);
  const auto edge_before = display.picture_hash(w, past_the_edge);
  EXPECT_NE(display.picture_hash(w, apart), 0u);
  EXPECT_EQ(display.picture_hash(w, Area {0, 0, 40, 30}), whole);

  GC gc = XCreateGC(x, w, 0, nullptr);
  XSetForeground(x, gc, WhitePixel(x, DefaultScreen(x)));
  XFillRectangle(x, w, gc, 20, 10, 10, 10);
  XFreeGC(x, gc);
  XSync(x, False);
  EXPECT_NE(display.picture_hash(w), whole);
  EXPECT_NE(display.picture_hash(w, over), over_before);
  EXPECT_EQ(display.picture_hash(w, apart), apart_before);
  EXPECT_EQ(display.picture_hash(w, past_the_edge), edge_before);

  const auto white = display.pixel(w, 25, 15);
  ASSERT_TRUE(white);
  EXPECT_EQ(std::tuple(white->red, white->green, white->blue), std::tuple(255, 255, 255));
  const auto black = display.pixel(w, 5, 5);
  ASSERT_TRUE(black);
  EXPECT_EQ(std::tuple(black->red, black->green, black->blue), std::tuple(0, 0, 0));
  EXPECT_FALSE(display.pixel(w, 40, 5)) << "outside the window";
  XCloseDisplay(x);
}

}  // namespace
}  // namespace testing_support

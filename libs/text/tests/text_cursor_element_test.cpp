/*
 * Paints the cursor element in a test window and compares the scene's text. The test and the
 * element share one state object, so a test changes the state and then asks for the next frame.
 */
#include "text/text_cursor/text_cursor.h"

#include <gtest/gtest.h>

#include "loom/components/div.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"

namespace text::text_cursor {
namespace {

struct CursorWindow {
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<TextCursorState> state = std::make_shared<TextCursorState>();

  CursorWindow() {
    loom::window::WindowBuilder builder;
    // An empty renderer is enough to open the window; the real root is set afterwards, once the
    // handle exists.
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App&) {
           // The closure holds its own share of the state, so every render builds the element over
           // the same object the test edits.
           w.set_root([s = state](loom::window::Window&, loom::app::App&) {
             return loom::components::div().child(text_cursor(s)).into_element();
           });
           w.request_redraw();
         }).value();
    });
  }
  // Writing to the state tells the window nothing, so a redraw is requested before the frame is
  // simulated.
  std::string frame() {
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [](loom::window::Window& w, loom::app::App&) { w.request_redraw(); }).value();
    });
    auto& window = *cx.platform().window(handle);
    window.simulate_frame();
    return window.last_scene().text();
  }
};

TEST(TextCursorElementTest, PaintsTheBarOnlyWhileItShows) {
  CursorWindow w;
  w.state->parent_position = {100, 50};
  w.state->position_height = {{10, 20}, 18};
  w.state->is_parent_focused = true;
  w.state->is_visible = true;
  // The bar sits at the parent's position plus the cursor's: 100 + 10 and 50 + 20. Its height, 18,
  // comes from the state.
  EXPECT_EQ(w.frame(), "1 quad 110,70 2x18\n");
  w.state->is_visible = false;
  EXPECT_EQ(w.frame(), "");
  w.state->is_visible = true;
  // A disabled parent hides the bar even though it is focused and the blink shows it.
  w.state->is_parent_disabled = true;
  EXPECT_EQ(w.frame(), "");
}

}  // namespace
}  // namespace text::text_cursor

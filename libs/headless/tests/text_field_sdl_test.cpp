// A text field in a real SDL window of an application: typed text and an
// input-method composition from SDL's events reach it through the input
// handler it registers while focused.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "headless/components/text_field/text_field.h"
#include "headless/xinit.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "sdl_test_platform.h"

namespace headless::tests {
namespace {

using components::text_input::OffsetRange;
using components::text_input::TextInputRenderer;

TEST(TextFieldSdlTest, TypedTextAndCompositionsReachTheFocusedField) {
  // NOTE: Mesa's software driver keeps allocations of its own past the last
  // GL call and is unloaded at exit; kept loaded, its frames stay named and
  // the leak suppressions (loom-linux' list, linked in) match them.
  (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  auto created = create_sdl_test_platform();
  ASSERT_TRUE(created.ok()) << created.error().display_chain();
  auto platform = *created;
  auto cell = loom::app::AppCell::create(platform);
  loom::app::WeakApp weak(cell, platform->background_executor(), platform->foreground_executor());

  loom::app::Entity<TextInputRenderer> input;
  loom::window::AnyWindowHandle handle;
  loom_linux::platform::SdlWindow* sdl = nullptr;
  ASSERT_TRUE(weak.update([&](loom::app::App& app) {
                    headless::init(app);
                    input = components::text_field::new_text_input_renderer(app);
                    loom::window::WindowBuilder builder;
                    builder.is_visible = false;
                    builder.window_bounds = loom::platform::WindowBounds {
                        loom::platform::WindowBoundsKind::Windowed,
                        {{loom::geometry::px(0), loom::geometry::px(0)},
                         {loom::geometry::px(300), loom::geometry::px(100)}}};
                    builder.build_root_view = [](loom::window::Window&,
                                                 loom::app::App&) -> loom::window::Window::Renderer { return {}; };
                    handle = app.open_window(std::move(builder)).value();
                  }).ok());
  ASSERT_TRUE(weak.update_window(handle, [&](loom::window::Window& w, loom::app::App&) {
                    sdl = dynamic_cast<loom_linux::platform::SdlWindow*>(w.platform_window());
                    w.set_root([&](loom::window::Window&, loom::app::App&) {
                      auto field = components::text_field::TextField::new_at_caller();
                      field.renderer = input;
                      field.config.default_value = xstd::SharedString("ac");
                      return std::move(field).into_element();
                    });
                    w.request_redraw();
                  }).ok());
  ASSERT_NE(sdl, nullptr);
  sdl->request_frame(true);
  ASSERT_TRUE(weak.update_window(handle, [&](loom::window::Window& w, loom::app::App& app) {
                    auto& r = app.read_entity(input);
                    ASSERT_TRUE(r.focus_handle);
                    w.focus(*r.focus_handle, app);
                    app.update_entity(input, [](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
                      r.place_cursor(1);
                    });
                  }).ok());
  sdl->request_frame(true);

  auto type = [&](const char* text) { send_text_input(*platform, *sdl, text); };
  auto edit = [&](const char* text, int start, int length) { send_text_editing(*platform, *sdl, text, start, length); };
  auto state = [&](const std::function<void(const TextInputRenderer&)>& f) {
    ASSERT_TRUE(weak.update([&](loom::app::App& app) { f(app.read_entity(input)); }).ok());
  };
  type("b");
  state([](const TextInputRenderer& r) {
    EXPECT_EQ(r.text(), "abc");
    EXPECT_EQ(r.cursor(), 2u);
  });
  edit("\u304b", 1, 0);
  state([](const TextInputRenderer& r) {
    EXPECT_EQ(r.text(), "ab\u304bc");
    EXPECT_EQ(r.marked_range(), (OffsetRange {2, 5}));
    EXPECT_EQ(r.cursor(), 2u);
  });
  sdl->request_frame(true);
  type("\u304b");
  state([](const TextInputRenderer& r) {
    EXPECT_EQ(r.text(), "ab\u304bc");
    EXPECT_FALSE(r.marked_range());
    EXPECT_EQ(r.cursor(), 5u);
  });
  // A cancelled composition removes its marked text.
  edit("x", 1, 0);
  edit("", 0, 0);
  state([](const TextInputRenderer& r) { EXPECT_EQ(r.text(), "ab\u304bc"); });

  (void)weak.update([&](loom::app::App& app) {
    app.update_entity(input, [](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
      r.cursor_state()->blink_task.reset();
    });
  });
  platform->run([&] { platform->quit(); });
}

}  // namespace
}  // namespace headless::tests

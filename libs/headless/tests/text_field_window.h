/*
 * The constructor sets up fonts, platform and app, creates the input entity, opens a window whose
 * root calls back into this object, and draws once. From then on a test acts through the helpers
 * and reads the result through state() or the scene. focus(), blur(), keys(), type() and redraw()
 * end by stepping a frame; update(), edit() and the mouse helpers do not, so call frame() or
 * redraw() before checking what was painted.
 */
#pragma once
// A test window holding one text field or text area over the bundled fonts
// (IBM Plex Sans, 16 px on 20 px lines), the component library's default
// key bindings, a manual clock, and input injected through the test
// platform window; frames are stepped by hand.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "headless/components/text_field/text_field.h"
#include "headless/xinit.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/components/div.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"

namespace headless::tests {

using components::text_input::TextInputRenderer;
using InputEntity = loom::app::Entity<TextInputRenderer>;

struct InputWindow {
  using Build = std::function<loom::element::AnyElement(const InputEntity&)>;
  static constexpr float kLineHeight = 20;
  static constexpr float kLeft = 10;  // where the input's box starts
  static constexpr float kTop = 10;

  // Declared before cx, so it is built first and destroyed last: the text system that cx's
  // platform holds was created from this object's config file.
  testing_support::PinnedFonts fonts { testing_support::source_dir() };
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  // Declared after cx, so this handle is released while the app context still exists.
  InputEntity input;
  // root() looks through this pointer on each call, so a test can assign a new function to *build
  // and call redraw() to swap the element. It must hold a function before the first frame, since
  // calling an empty std::function throws.
  std::shared_ptr<Build> build = std::make_shared<Build>();
  float width;
  float height;

  // The input inside a box of `w` × `h` at (kLeft, kTop).
  InputWindow(Build b, float w = 300, float h = 200) : width(w), height(h) {
    auto text_system = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
    // gtest's fatal assertions return from the function, which a constructor does not allow, so
    // the error text is recorded with the non-fatal form.
    if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
    cx.platform().set_text_system(std::move(text_system).value());
    cx.update([](loom::app::App& app) { headless::init(app); });
    input = cx.update([](loom::app::App& app) { return components::text_field::new_text_input_renderer(app); });
    *build = std::move(b);
    loom::window::WindowBuilder builder;
    // A placeholder root. The real one goes in through update(), which needs the handle that
    // open_window has yet to return.
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    update([this](loom::window::Window& w, loom::app::App&) {
      // The closure keeps `this`, so an InputWindow must stay at the address where it was
      // constructed.
      w.set_root([this](loom::window::Window&, loom::app::App&) { return root(); });
      w.request_redraw();
    });
    frame();
  }
  ~InputWindow() {
    // Drops the blink task while the app and the input still exist, then runs what is left in the
    // queue. The members are destroyed only after this body.
    edit([](TextInputRenderer& r) { r.cursor_state()->blink_task.reset(); });
    cx.run_until_parked();
  }

  loom::element::AnyElement root() {
    using loom::geometry::Length;
    using loom::geometry::px;
    auto box = loom::components::div().style([this](loom::style::StyleRefinement& s) {
      s.size.width = Length(px(width));
      s.size.height = Length(px(height));
      s.display = loom::style::Display::Flex;
      s.flex_direction = loom::style::FlexDirection::Column;
    });
    box.children.push_back((*build)(input));
    // The padding moves the box to (10, 10). The font settings sit on this outer div, so a test's
    // own element needs none.
    auto outer = loom::components::div().style([](loom::style::StyleRefinement& s) {
      s.padding.left = loom::geometry::DefiniteLength(px(kLeft));
      s.padding.top = loom::geometry::DefiniteLength(px(kTop));
      s.text.font_family = xstd::SharedString("IBM Plex Sans");
      s.text.font_size = loom::geometry::AbsoluteLength(px(16));
      s.text.line_height = loom::geometry::DefiniteLength(px(kLineHeight));
    });
    outer.children.push_back(std::move(box).into_element());
    return std::move(outer).into_element();
  }

  loom_testing::TestPlatformWindow& platform_window() { return *cx.platform().window(handle); }
  void update(const std::function<void(loom::window::Window&, loom::app::App&)>& f) {
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App& a) { f(w, a); }).value();
    });
  }
  // Draws when dirty and presents.
  const loom::scene::Scene& frame() {
    platform_window().simulate_frame();
    return platform_window().last_scene();
  }
  // frame() draws only a dirty window, and assigning build, width or height does not mark it
  // dirty, so the request comes first.
  const loom::scene::Scene& redraw() {
    update([](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
    return frame();
  }
  // Carries the entity's address out of the callback. Read from it at once and call state() again
  // after an edit instead of keeping the reference.
  const TextInputRenderer& state() {
    const TextInputRenderer* out = nullptr;
    cx.update([&](loom::app::App& app) { out = &app.read_entity(input); });
    return *out;
  }
  // `f` receives no context and so has no way to notify through one; follow with redraw() when the
  // change must be painted.
  void edit(const std::function<void(TextInputRenderer&)>& f) {
    cx.update([&](loom::app::App& app) {
      app.update_entity(input, [&](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) { f(r); });
    });
  }
  void focus() {
    update([&](loom::window::Window& w, loom::app::App& app) {
      w.focus(*app.read_entity(input).focus_handle, app);
    });
    frame();
  }
  void blur() {
    update([](loom::window::Window& w, loom::app::App&) { w.blur(); });
    frame();
  }
  // Keystrokes through the keymap ("h i left shift-home"), then a frame.
  void keys(std::string_view keystrokes) {
    platform_window().simulate_keystrokes(keystrokes);
    frame();
  }
  // Each character as the platform delivers it: its key down, then the
  // text to the window's input handler.
  void type(std::string_view text) {
    // Steps by byte, so pass ASCII: a two-byte UTF-8 character would arrive as two broken halves.
    for (char c : text) {
      platform_window().simulate_input(loom::window::KeyDownEvent {
          {c == ' ' ? std::string("space") : std::string(1, c), std::string(1, c), {}}, false, false});
      // The key down alone carries no insertion; the text goes in here, with no range named.
      with_handler([&](loom::platform::InputHandler& h) { h.replace_text_in_range(std::nullopt, std::string(1, c)); });
    }
    frame();
  }
  // Runs `f` on the input handler the platform window holds.
  void with_handler(const std::function<void(loom::platform::InputHandler&)>& f) {
    // The handler is moved out for the call and must be put back, or the next character typed
    // would find none. The assertion leaves only this function, so the caller carries on without
    // `f` having run.
    auto handler = platform_window().take_input_handler();
    ASSERT_TRUE(handler) << "no input handler registered";
    f(*handler);
    platform_window().set_input_handler(std::move(handler));
  }
  // The window point of an offset's caret, at mid-height of its row.
  loom::geometry::Point<loom::geometry::Pixels> point_of(std::size_t ix) {
    const auto& r = state();
    auto caret = r.position_of(ix, loom::text::Bias::Left);
    EXPECT_TRUE(caret.has_value()) << ix;
    if (!caret) return {};
    // Adds origin, scroll and caret. With the text origin at y 10, no scroll and a 20 px caret at
    // y 20, the point is at 10 + 0 + 20 + 10 = 40.
    return {loom::geometry::px(r.text_origin.x + r.scroll_offset.x + caret->point.x),
            loom::geometry::px(r.text_origin.y + r.scroll_offset.y + caret->point.y + caret->height / 2)};
  }
  // The click count is sent as given, not worked out from timing: a double click needs clicks = 2.
  void mouse_down(loom::geometry::Point<loom::geometry::Pixels> at, std::uint64_t clicks = 1, bool shift = false) {
    loom::keyboard::Modifiers m;
    m.shift = shift;
    platform_window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, at, m, clicks});
  }
  void mouse_move(loom::geometry::Point<loom::geometry::Pixels> at, bool pressed = true) {
    // Without a button the move is a hover; with the left button it is a drag.
    std::optional<loom::window::MouseButton> button;
    if (pressed) button = loom::window::MouseButton::Left;
    platform_window().simulate_input(loom::window::MouseMoveEvent {at, button, {}});
  }
  void mouse_up(loom::geometry::Point<loom::geometry::Pixels> at, std::uint64_t clicks = 1) {
    platform_window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, at, {}, clicks});
  }
};

}  // namespace headless::tests

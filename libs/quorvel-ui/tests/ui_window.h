/*
 * Runs a real window tree on the test platform and lets a test drive it step by step. The test's
 * build function sits in a slot shared by the fixture and the content view, so assigning a new
 * function changes what the next render of the content produces. The constructor sets up text,
 * globals and assets, opens the window, sizes it and draws once. After that, raw input and
 * update() only change state, while helpers such as click, key, type and redraw end by stepping a
 * frame. The functions at the end search the painted quads of a scene.
 */
#pragma once
// A window of the application's components on the test platform: the
// real FreeType text system on the bundled fonts, the component library
// initialised, a Theme of the kit asked for, the application's window root
// over a content view the test builds, input injected and frames (and the
// clock) stepped by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bundled-icons/bundled_icons.h"
#include "headless/components/select/select_elements.h"
#include "loom/asset/asset_source.h"
#include "headless/xinit.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "quorvel-ui/components/tooltip/tooltip_style.h"
#include "quorvel-ui/components/window/window_root.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"
#include "theme/theme.h"

namespace quorvel_ui::tests {

using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;
using loom::app::App;
using loom::window::Window;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;

// The bundled icon files as the window's assets, so icons draw.
class IconAssets final : public loom::asset::AssetSource {
 public:
  // An unknown path is a successful result holding an empty optional, not an error.
  xstd::Result<std::optional<loom::asset::AssetBytes>> load(std::string_view path) const override {
    auto bytes = bundled_icons::find(path);
    if (!bytes) return std::optional<loom::asset::AssetBytes>();
    return loom::asset::AssetBytes {*bytes, nullptr};
  }
  xstd::Result<std::vector<xstd::SharedString>> list(std::string_view) const override {
    return std::vector<xstd::SharedString>();
  }
};

// Holds the same slot as the fixture, not a copy of the function, and draws an empty element while
// that slot is unset.
struct Content {
  std::shared_ptr<Build> build;
  loom::element::AnyElement render(Window& w, App& app) { return *build ? (*build)(w, app) : loom::components::empty(); }
};

inline theme::Theme kit_theme(std::uint8_t variant, bool dark = false) {
  theme::Theme t = theme::Theme::create(variant, std::nullopt, std::nullopt);
  t.change_mode(dark);
  t.tooltip_container = quorvel_ui::components::tooltip::tooltip_style();
  return t;
}

struct UiWindow {
  // Declared first because members are destroyed in reverse order: the fonts and their config file
  // outlast the application context that draws with them.
  testing_support::PinnedFonts fonts {testing_support::source_dir()};
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  // Replace the function through this pointer, never the pointer itself: the content view keeps
  // its own copy of the pointer and would go on calling the old function.
  std::shared_ptr<Build> build = std::make_shared<Build>();
  loom::entity::Entity<Content> content;
  loom::entity::Entity<loom::components::window_root::WindowRoot> root;

  explicit UiWindow(std::uint8_t variant = 0, float width = 800, float height = 600, Build b = {}) {
    *build = std::move(b);
    auto text_system = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
    if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
    cx.platform().set_text_system(std::move(text_system).value());
    // Done before the window opens, because the window root and the test's build function may read
    // the theme or ask for an icon as soon as they run.
    cx.update([&](App& app) {
      headless::init(app);
      app.set_global(kit_theme(variant));
      app.set_asset_source(std::make_shared<IconAssets>());
    });
    loom::window::WindowBuilder builder;
    // Stores both entities in the fixture while the window opens; redraw() below needs the
    // content's id. The captured `this` ties the builder to this fixture's address.
    builder.build_root_view = [this](Window& w, App& app) -> Window::Renderer {
      content = app.new_entity<Content>([&](auto&) { return Content {build}; });
      root = quorvel_ui::components::window::window_root::new_entity(loom::components::AnyView::from(content), w, app);
      return {};
    };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
    platform_window().simulate_resize({loom::geometry::px(width), loom::geometry::px(height)});
    redraw();
  }
  // Empties the function rather than dropping the pointer, since the content view still shares the
  // slot. Whatever the test's closure captured, entity handles included, is thus released while
  // the application context still exists, and the fixture's own handles follow.
  ~UiWindow() {
    *build = nullptr;
    content = {};
    root = {};
  }

  loom_testing::TestPlatformWindow& platform_window() { return *cx.platform().window(handle); }
  const loom::scene::Scene& scene() { return platform_window().last_scene(); }
  void update(const std::function<void(Window&, App&)>& f) {
    cx.update([&](App& app) { app.update_window(handle, [&](Window& w, App& a) { f(w, a); }).value(); });
  }
  template <class F>
  auto with_app(F&& f) {
    return cx.update(std::forward<F>(f));
  }
  void frame() { platform_window().simulate_frame(); }
  // Marks the content changed and draws.
  void redraw() {
    // The build slot is plain memory the application does not watch, so the content has to be
    // marked by hand for the new function to be seen.
    cx.update([&](App& app) { app.notify(content.entity_id()); });
    frame();
  }
  void set_build(Build b) {
    *build = std::move(b);
    redraw();
  }
  // Moves the manual clock and draws.
  void advance(std::chrono::nanoseconds d) {
    // One call draws one frame, however long the step: advancing by 300 ms draws at the end of it
    // and at no point between.
    cx.platform().advance_clock_without_running(d);
    frame();
  }
  void change_theme(const std::function<void(theme::Theme&)>& f) {
    cx.update([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { f(t); }); });
    redraw();
  }
  void switch_kit(std::uint8_t variant) {
    // Edits the theme in place, so the light or dark mode and the tooltip container set by
    // kit_theme are not set up again.
    change_theme([variant](theme::Theme& t) { t.variant = variant; });
  }

  void input(const loom::window::PlatformInput& e) { platform_window().simulate_input(e); }
  void move_to(float x, float y) {
    input(loom::window::MouseMoveEvent {{loom::geometry::px(x), loom::geometry::px(y)}, std::nullopt, {}});
  }
  // Moves the pointer first so the press arrives where the pointer already is. Move, press and
  // release all go in before the single frame, so nothing is drawn in the pressed state; use
  // input() and frame() to look at that.
  void click(float x, float y, loom::window::MouseButton button = loom::window::MouseButton::Left) {
    move_to(x, y);
    input(loom::window::MouseDownEvent {button, {loom::geometry::px(x), loom::geometry::px(y)}, {}, 1});
    input(loom::window::MouseUpEvent {button, {loom::geometry::px(x), loom::geometry::px(y)}, {}, 1});
    frame();
  }
  // Each keystroke pressed and released.
  void key(const char* keystroke) {
    auto k = loom::keyboard::Keystroke::parse(keystroke).value();
    input(loom::window::KeyDownEvent {k, false, false});
    input(loom::window::KeyUpEvent {k});
    frame();
  }
  // Each character as the platform delivers it: its key down, then the
  // text to the window's input handler.
  void type(const std::string& text) {
    // A space is sent under the key name "space" but still inserts " ": typing "a b" presses a,
    // space, b. No frame is drawn between characters.
    for (char c : text) {
      input(loom::window::KeyDownEvent {{c == ' ' ? std::string("space") : std::string(1, c), std::string(1, c), {}}, false, false});
      // The handler is taken out of the window to be called and must be put back, or the next
      // character would find none. With no handler the assertion leaves type() at once, before the
      // frame.
      auto handler = platform_window().take_input_handler();
      ASSERT_TRUE(handler) << "no input handler registered";
      handler->replace_text_in_range(std::nullopt, std::string(1, c));
      platform_window().set_input_handler(std::move(handler));
    }
    frame();
  }

  std::size_t overlay_count() {
    return with_app([&](App& app) { return root.read(app).overlays.size(); });
  }
  std::optional<loom::focus::FocusId> focused() {
    std::optional<loom::focus::FocusId> id;
    update([&](Window& w, App&) { id = w.focused(); });
    return id;
  }
  // Looks in the last rendered frame, so draw after a change before asking. A name not in that
  // frame gives nullopt.
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    update([&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
  std::size_t draws() { return platform_window().scene_draws(); }
};

// A point at the middle of `b`.
inline std::pair<float, float> middle(const Bounds& b) {
  // An origin of (10, 20) and a size of 100 by 40 give (60, 40), ready to pass to click().
  return {b.origin.x.value + b.size.width.value / 2, b.origin.y.value + b.size.height.value / 2};
}

// The fill of the quad of exactly these bounds, if any.
inline std::optional<color::Hsla> fill_at(const loom::scene::Scene& scene, const Bounds& b) {
  for (const auto& q : scene.quads()) {
    // Coordinates are compared exactly, without tolerance, so pass bounds taken from the same
    // layout. A quad with a top border is skipped even when its bounds match, and the first match
    // in the scene's order wins.
    if (q.bounds.origin.x.value == b.origin.x.value && q.bounds.origin.y.value == b.origin.y.value &&
        q.bounds.size.width.value == b.size.width.value && q.bounds.size.height.value == b.size.height.value &&
        q.border_widths.top.value == 0) {
      return q.fill.color;
    }
  }
  return std::nullopt;
}

// The quad of colour `c` around `inner`, if one was painted.
inline bool painted_around(const loom::scene::Scene& scene, const Bounds& inner, color::Hsla c) {
  for (const auto& q : scene.quads()) {
    const auto& b = q.bounds;
    // Shared edges count as around: for an inner span of 10 to 50, a quad from 10 to 60 passes and
    // one from 11 to 60 does not. The colour must be equal exactly.
    if (q.fill.color == c && b.origin.x.value <= inner.origin.x.value && b.origin.y.value <= inner.origin.y.value &&
        b.origin.x.value + b.size.width.value >= inner.origin.x.value + inner.size.width.value &&
        b.origin.y.value + b.size.height.value >= inner.origin.y.value + inner.size.height.value) {
      return true;
    }
  }
  return false;
}

}  // namespace quorvel_ui::tests

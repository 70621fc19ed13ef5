#pragma once
// A toaster at the top-left of an overlay window, for the kits' toasts: a
// toast state with a 100 × 20 message and no duration (so it shows the
// kit's close button), shown through a kit's toast entity, and the probes
// that find its box and close it by a click.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/components/motion/motion_value/motion_value.h"
#include "headless/components/toaster/toaster.h"
#include "headless/tests/overlay_fixture.h"

namespace kit_toaster {

using namespace std::chrono_literals;
using loom::app::App;
using loom::window::Window;
namespace ht = headless::components::toaster;

// The toast box is 20 rem wide in both kits.
inline constexpr float kToastWidth = 320;

struct ToasterWindow {
  headless::tests::OverlayWindow w;
  loom::entity::Entity<ht::Toaster> toaster;

  explicit ToasterWindow(theme::Theme theme) {
    w.with_app([&](App& app) {
      app.set_global(std::move(theme));
      toaster = ht::Toaster::new_entity(ht::ToastPlacement::TopLeft, app);
    });
    *w.build = [this](Window&, App&) {
      return loom::components::div().child(loom::components::AnyView::from(toaster).into_element()).into_element();
    };
    w.redraw();
  }

  ht::ToastStateRc new_state(const std::string& name) {
    return w.with_app([&](App& app) {
      auto state = headless::components::SharedCell<ht::ToastState>::make();
      auto s = state->borrow_mut();
      s->event_target.set(app.new_entity<ht::ToastElementRenderer>([](auto&) { return ht::ToastElementRenderer {}; }));
      s->motion_value.set(app.new_entity<headless::components::motion::MotionValue>(
          [](auto&) { return headless::components::motion::MotionValue(0, headless::components::motion::ease_in_out_tween(0.15f)); }));
      s->toast_id = loom::element::ElementId::name(xstd::SharedString(name));
      s->content = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
          [](Window&, App&) { return loom::tests::swatch(100, 20).into_element(); });
      return state;
    });
  }
  // Pushes `toast` (a headless toast) shown as `view`.
  void push(const loom::entity::Entity<ht::Toast>& toast, loom::components::AnyView view) {
    w.with_app([&](App& app) {
      toaster.update(app, [&](ht::Toaster& t, auto& cx) { t.push_toast(toast, std::move(view), cx); });
    });
  }
  // A new toast of the kit's entity type, pushed.
  template <class Kit>
  loom::entity::Entity<Kit> push_kit(const std::string& name) {
    auto state = new_state(name);
    auto kit = w.with_app([&](App& app) { return Kit::new_entity(state, app); });
    push(w.with_app([&](App& app) { return kit.read(app).content; }), loom::components::AnyView::from(kit));
    return kit;
  }
  // Frames until the animations rest.
  void settle() {
    for (int i = 0; i < 14; ++i) w.advance(16ms);
  }
  std::size_t count() {
    return w.with_app([&](App& app) { return toaster.read(app).toasts.read(app).toasts.size(); });
  }
  std::uint64_t live_entities() {
    return w.with_app([](App& app) { return app.entities().occupied(); });
  }
  const loom::scene::Scene& scene() { return w.t.platform_window().last_scene(); }
  // The toast box's background quad (the last painted, if any), or with
  // `bordered` its border's.
  const loom::scene::Quad* box(bool bordered = false) {
    const loom::scene::Quad* found = nullptr;
    for (const auto& q : scene().quads()) {
      if (q.bounds.size.width.value == kToastWidth && (q.border_widths.top.value > 0) == bordered) found = &q;
    }
    return found;
  }
  // The colours of the shadows painted under `q`, in their list order.
  std::vector<color::Hsla> shadow_colors(const loom::scene::Quad& q) {
    std::vector<color::Hsla> out;
    for (const auto& s : scene().shadows()) {
      if (s.element_bounds == q.bounds) out.insert(out.begin(), s.color);
    }
    return out;
  }
  void change_theme(const std::function<void(theme::Theme&)>& f) {
    w.with_app([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { f(t); }); });
    w.redraw();
  }
  // Clicks the close button: the last thing of the row, just inside the
  // box's 1 px border and 1 rem padding, half-way down.
  void click_close() {
    const auto* b = box();
    ASSERT_NE(b, nullptr);
    w.click(b->bounds.origin.x.value + kToastWidth - 1 - 16 - 4,
            b->bounds.origin.y.value + b->bounds.size.height.value / 2);
  }
};

// A toast of `Kit` on a window of `theme`: its box checked by `expect` in
// the theme's mode and again after a switch to the other mode (with the
// same entities), then closed by its button and gone.
template <class Kit>
void expect_toast_through_a_mode_switch(theme::Theme theme,
                                        const std::function<void(ToasterWindow&, const std::string&)>& expect) {
  const bool dark = theme.is_dark();
  ToasterWindow t(std::move(theme));
  t.push_kit<Kit>("A");
  t.settle();
  expect(t, dark ? "dark" : "light");
  const auto live = t.live_entities();
  t.change_theme([&](theme::Theme& th) { th.change_mode(!dark); });
  expect(t, dark ? "switched to light" : "switched to dark");
  EXPECT_EQ(t.live_entities(), live);
  EXPECT_EQ(t.count(), 1u);

  t.click_close();
  t.settle();
  EXPECT_EQ(t.count(), 0u);
  EXPECT_EQ(t.box(), nullptr);
}

}  // namespace kit_toaster

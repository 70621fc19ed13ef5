#pragma once
// A test window for the styled kits: one component at (10, 10) of a window
// holding a Theme, input injected through the test platform, and a probe
// that reads back what one box painted (background quad, shadows in their
// list order, outline) for comparison with values taken from the Theme.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "headless/components/slider/slider.h"
#include "loom/app/app.h"
#include "loom/focus/focus_handle.h"
#include "loom/tests/view_fixture.h"
#include "theme/theme.h"

namespace kit_scene {

using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;
using loom::geometry::px;

inline Bounds bounds(float x, float y, float w, float h) { return { { px(x), px(y) }, { px(w), px(h) } }; }

// One shadow as a style list gives it: offset, blur, spread, colour, inset.
struct ShadowSpec {
  color::Hsla color {};
  float x { 0 }, y { 0 }, blur { 0 }, spread { 0 };
  bool inset { true };
  ShadowSpec(color::Hsla c, float x_, float y_, float blur_, float spread_, bool inset_ = true)
      : color(c), x(x_), y(y_), blur(blur_), spread(spread_), inset(inset_) {}
};
inline ShadowSpec ring(color::Hsla c, bool inset = true) { return { c, 0, 0, 0, 1, inset }; }
inline std::vector<ShadowSpec> level(const std::vector<theme::Shadow>& shadows) {
  std::vector<ShadowSpec> out;
  for (const auto& s : shadows) out.push_back({ s.color, s.offset_x, s.offset_y, s.blur_radius, s.spread_radius, s.inset });
  return out;
}
inline std::vector<ShadowSpec> concat(std::vector<ShadowSpec> a, const std::vector<ShadowSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct OutlineSpec {
  color::Hsla color {};
  float width { 0 };
  float offset { 0 };
  OutlineSpec(color::Hsla c, float w, float o) : color(c), width(w), offset(o) {}
};

// What a box should paint; an absent fill paints no background quad.
struct Expected {
  std::optional<color::Hsla> fill;
  float radius { 0 };
  float superellipse { 0 };
  std::vector<ShadowSpec> shadows;
  std::optional<OutlineSpec> outline;
  Expected(std::optional<color::Hsla> fill_ = std::nullopt, float radius_ = 0, float superellipse_ = 0,
           std::vector<ShadowSpec> shadows_ = {}, std::optional<OutlineSpec> outline_ = std::nullopt)
      : fill(fill_), radius(radius_), superellipse(superellipse_), shadows(std::move(shadows_)), outline(outline_) {}
};

// Opaque white, written out rather than taken from the kits.
inline color::Hsla opaque_white() { return { 0, 0, 1, 1 }; }

// Compares what the scene holds for the box at `b` (logical pixels at
// scale 1) with `e`.
inline void expect_painted(const loom::scene::Scene& scene, const Bounds& b, const Expected& e, const std::string& name) {
  const float radius = std::min(e.radius, std::min(b.size.width.value, b.size.height.value) / 2);
  const loom::scene::Quad* fill = nullptr;
  const loom::scene::Quad* outline = nullptr;
  for (const auto& q : scene.quads()) {
    const bool bordered = q.border_widths.top.value > 0;
    if (q.bounds == b && !bordered) fill = &q;
    // An outline is a bordered box around this one (others may share the window).
    const bool around = q.bounds.origin.x.value <= b.origin.x.value && q.bounds.origin.y.value <= b.origin.y.value &&
                        q.bounds.origin.x.value + q.bounds.size.width.value >= b.origin.x.value + b.size.width.value &&
                        q.bounds.origin.y.value + q.bounds.size.height.value >= b.origin.y.value + b.size.height.value;
    if (bordered && q.bounds != b && around) outline = &q;
  }
  if (e.fill) {
    ASSERT_NE(fill, nullptr) << name << ": no background quad";
    EXPECT_EQ(fill->fill.color, *e.fill) << name << ": background";
    EXPECT_FLOAT_EQ(fill->corner_radii.top_left.value, radius) << name << ": corner radius";
    EXPECT_FLOAT_EQ(fill->corner_radii.bottom_right.value, radius) << name << ": corner radius";
    EXPECT_FLOAT_EQ(fill->corner_superellipse, e.superellipse) << name << ": corner superellipse";
  } else {
    EXPECT_EQ(fill, nullptr) << name << ": a background was painted";
  }
  std::vector<const loom::scene::Shadow*> shadows;
  for (const auto& s : scene.shadows()) {
    if (s.element_bounds == b) shadows.push_back(&s);
  }
  // Painted from the last of the list to the first.
  std::reverse(shadows.begin(), shadows.end());
  ASSERT_EQ(shadows.size(), e.shadows.size()) << name << ": shadows";
  for (std::size_t i = 0; i < shadows.size(); ++i) {
    const auto& got = *shadows[i];
    const auto& want = e.shadows[i];
    const float d = want.inset ? -want.spread : want.spread;
    const Bounds at = bounds(b.origin.x.value + want.x - d, b.origin.y.value + want.y - d, b.size.width.value + 2 * d,
                             b.size.height.value + 2 * d);
    EXPECT_EQ(got.color, want.color) << name << ": shadow " << i << " colour";
    EXPECT_EQ(got.inset, want.inset ? 1u : 0u) << name << ": shadow " << i << " inset";
    EXPECT_FLOAT_EQ(got.blur_radius, want.blur) << name << ": shadow " << i << " blur";
    EXPECT_EQ(got.bounds, at) << name << ": shadow " << i << " bounds";
  }
  if (e.outline) {
    ASSERT_NE(outline, nullptr) << name << ": no outline";
    const float grow = e.outline->width + e.outline->offset;
    EXPECT_EQ(outline->border_color, e.outline->color) << name << ": outline colour";
    EXPECT_FLOAT_EQ(outline->border_widths.left.value, e.outline->width) << name << ": outline width";
    EXPECT_EQ(outline->bounds, bounds(b.origin.x.value - grow, b.origin.y.value - grow, b.size.width.value + 2 * grow,
                                      b.size.height.value + 2 * grow))
        << name << ": outline bounds";
  } else {
    EXPECT_EQ(outline, nullptr) << name << ": an outline was painted";
  }
}

enum class State { Rest, Hover, Pressed, Focus, Disabled };
inline const char* state_name(State s) {
  switch (s) {
    case State::Rest: return "rest";
    case State::Hover: return "hover";
    case State::Pressed: return "pressed";
    case State::Focus: return "focus";
    case State::Disabled: return "disabled";
  }
  return "?";
}

// The window: a column at the origin with 10 px of padding, its one child
// built by `build` each frame with the window's focus handle.
struct KitWindow {
  using Build = std::function<loom::element::AnyElement(const loom::focus::FocusHandle&, loom::window::Window&,
                                                        loom::app::App&)>;
  loom::tests::ViewWindow t;
  std::optional<loom::focus::FocusHandle> focus;
  std::shared_ptr<Build> build = std::make_shared<Build>();

  explicit KitWindow(theme::Theme theme, Build b = {}) {
    *build = std::move(b);
    t.cx.update([&](loom::app::App& app) {
      app.set_global(std::move(theme));
      focus = app.focus_handle();
    });
    *t.root = [this](loom::window::Window& w, loom::app::App& app) {
      auto column = loom::components::div().style([](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.align_items = loom::style::AlignItems::Start;
        s.padding.left = loom::geometry::DefiniteLength(px(10));
        s.padding.top = loom::geometry::DefiniteLength(px(10));
      });
      if (*build) column.children.push_back((*build)(*focus, w, app));
      return std::move(column).into_element();
    };
    frame();
  }
  void frame() {
    t.update([](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
    t.frame();
  }
  const loom::scene::Scene& scene() { return t.platform_window().last_scene(); }
  void change_theme(const std::function<void(theme::Theme&)>& f) {
    t.cx.update([&](loom::app::App& app) { app.update_global<theme::Theme>([&](theme::Theme& th, loom::app::App&) { f(th); }); });
  }
  // Puts the component into `state` (at the point x, y) and draws.
  void enter(State s, float x, float y) {
    switch (s) {
      case State::Hover:
      case State::Disabled: t.move_to(x, y); break;
      case State::Pressed:
        t.move_to(x, y);
        t.press(x, y);
        break;
      case State::Focus: t.update([&](loom::window::Window& w, loom::app::App& app) { w.focus(*focus, app); }); break;
      case State::Rest: break;
    }
    frame();
  }
  // The painted bounds recorded under a name, or none.
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    t.update([&](loom::window::Window& w, loom::app::App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
};

}  // namespace kit_scene

namespace kit_scene {

// The bounds of the first quad of a size (logical pixels at scale 1).
inline std::optional<Bounds> quad_of_size(const loom::scene::Scene& scene, float w, float h) {
  for (const auto& q : scene.quads()) {
    if (q.bounds.size.width.value == w && q.bounds.size.height.value == h && q.border_widths.top.value == 0) return q.bounds;
  }
  return std::nullopt;
}
// The bounds of the first box of a size that painted a quad or a shadow.
inline std::optional<Bounds> box_of_size(const loom::scene::Scene& scene, float w, float h) {
  if (auto q = quad_of_size(scene, w, h)) return q;
  for (const auto& s : scene.shadows()) {
    if (s.element_bounds.size.width.value == w && s.element_bounds.size.height.value == h) return s.element_bounds;
  }
  return std::nullopt;
}

}  // namespace kit_scene

namespace kit_scene {

using Refine = std::function<loom::style::StyleRefinement(const theme::Theme&)>;

// A 200 px wide field box in a 100 px high container, refined by `base`;
// with `focus` it is focusable and takes that focus style.
inline KitWindow::Build field_box(Refine base, Refine focus = {}) {
  return [=](const loom::focus::FocusHandle& handle, loom::window::Window&, loom::app::App& app) {
    const theme::Theme& t = app.global<theme::Theme>();
    auto box = loom::components::div();
    box.interactivity.base_style->refine(base(t));
    box.interactivity.base_style->size.width = loom::geometry::Length(px(200));
    if (focus) {
      box.interactivity.tracked_focus_handle = handle;
      box.interactivity.focus_style = std::make_unique<loom::style::StyleRefinement>(focus(t));
    }
    return loom::components::div()
        .style([](loom::style::StyleRefinement& r) { r.size.height = loom::geometry::Length(px(100)); })
        .child(std::move(box).into_element())
        .into_element();
  };
}

// A 200 px slider at half its range (track 200 × 8, range 100 × 8, thumb
// 18 × 18 in both kits), dressed by `dress`.
inline KitWindow::Build slider_box(bool disabled,
                                   std::function<void(headless::components::slider::SliderProps&, const theme::Theme&)> dress) {
  return [=](const loom::focus::FocusHandle&, loom::window::Window&, loom::app::App& app) {
    auto s = headless::components::slider::Slider::make(loom::element::ElementId::name("slider"));
    s.props.disabled = disabled;
    dress(s.props, app.global<theme::Theme>());
    return loom::components::div()
        .style([](loom::style::StyleRefinement& r) { r.size.width = loom::geometry::Length(px(200)); })
        .child(std::move(s).into_element())
        .into_element();
  };
}

}  // namespace kit_scene

// One window of controls, a toast and a reply, each built through the kit
// the Theme's variant names at every render, as the application's wrappers
// do: kit, mode and scheme switched between frames restyle every part on
// the next frame from the Theme's lookups, with the same entities and no
// stale colours; hover, press, focus and disabled through injected input.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/checkbox/checkbox.h"
#include "headless/components/motion/motion_value/motion_value.h"
#include "headless/components/slider/slider.h"
#include "headless/components/text_field/text_field.h"
#include "headless/components/toaster/toaster.h"
#include "headless/tests/kit_scene.h"
#include "headless/tests/rich_text_window.h"
#include "loom/tests/view_fixture.h"
#include "radicle/components/button/button.h"
#include "radicle/components/checkbox/checkbox.h"
#include "radicle/components/rich_text/rich_text.h"
#include "radicle/components/slider/slider.h"
#include "radicle/components/text_field/text_field.h"
#include "radicle/components/toaster/toast.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/checkbox/checkbox.h"
#include "shadow-ui/components/rich_text/rich_text.h"
#include "shadow-ui/components/slider/slider.h"
#include "shadow-ui/components/text_field/text_field.h"
#include "shadow-ui/components/toaster/toast.h"
#include "syntax/syntax_manager.h"

namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::State;
using loom::app::App;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::window::Window;
using theme::ColorRole;
using theme::Theme;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;
namespace hc = headless::components;
namespace ht = headless::components::toaster;

// Built on the first call and reused by every later one. The window's constructor installs it as
// an app global before the first draw, since the reply contains a fenced code block.
const syntax::SyntaxManager& syntax_manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

// The counts in expect_window depend on this text: one head and two body rows give three column
// rules in Shadow UI, and one table and one code block give one frame each. Change the text and
// those numbers together.
const char* kReply =
    "# Results\n\n"
    "- first\n- second\n\n"
    "| name | size |\n|:-----|-----:|\n| a | 1 |\n| b | 2 |\n\n"
    "```rust\nfn main() {}\n```\n";

// The application's toast in both kits: one toast state, a kit toast over
// it for each kit, and this view showing the one the Theme names.
struct KitToast {
  // Both kit toasts stay alive whichever one is on show, so switching the kit neither creates nor
  // drops an entity.
  loom::entity::Entity<radicle::components::toaster::Toast> radicle;
  loom::entity::Entity<shadow_ui::components::toaster::Toast> shadow_ui;
  // The Theme is read on each render and not when the toast is pushed, so a kit switch picks the
  // other view on the next draw.
  AnyElement render(Window&, App& app) {
    if (app.global<Theme>().is_shadow_ui()) return loom::components::AnyView::from(shadow_ui).into_element();
    return loom::components::AnyView::from(radicle).into_element();
  }
};

// A box recorded under `name` around `child`, as large as the child.
AnyElement named(const std::string& name, AnyElement child) {
  auto d = loom::components::div().style([](loom::style::StyleRefinement& s) { s.display = loom::style::Display::Flex; });
  // The frame files the box's bounds under this name in `named_bounds`, which is where
  // KitWindow::at looks them up.
  d.interactivity.bounds_name = name;
  return std::move(d).child(std::move(child)).into_element();
}

// The two kits' buttons share the fields set here, so the type is the only difference between
// them. The swatch gives both the same 40 by 10 content.
template <class KitButton>
AnyElement button_of(const char* id, bool disabled, const std::optional<loom::focus::FocusHandle>& focus) {
  auto b = KitButton::make(ElementId::name(xstd::SharedString(std::string(id))));
  b.button.variant = hc::button::ButtonVariant::Solid;
  b.button.role = ColorRole::Primary;
  b.button.disabled = disabled;
  // The elements are rebuilt at every draw while the handle lives in KitWindow, so focus carries
  // over from one draw to the next and from one kit to the other. Without a handle the button
  // keeps what `make` gave it.
  if (focus) b.button.base->tracked_focus_handle = *focus;
  return std::move(b).child(loom::tests::swatch(40, 10).into_element()).into_element();
}

// Variant is a parameter of its own because each kit has its own enum. The checked state sits in
// the renderer entity passed in, not in the element, which is how it outlasts the rebuild at each
// draw.
template <class KitCheckbox, class Variant>
AnyElement checkbox_of(const loom::entity::Entity<hc::checkbox::CheckboxRenderer>& renderer) {
  auto c = KitCheckbox::make(ElementId::name("check"));
  c.variant = Variant::Soft;
  c.checkbox.renderer = renderer;
  return std::move(c).into_element();
}

// Owns the test window and the handles that must outlive a single render. The draw callback
// captures `this`, so the object has to stay where it was constructed.
struct KitWindow {
  headless::tests::RichTextWindow w;
  // These are optional because they can only be made with an App, inside the constructor's update.
  // They are set before the first draw and render dereferences the checkbox and toaster without a
  // check.
  std::optional<loom::focus::FocusHandle> focus;
  std::optional<loom::entity::Entity<hc::checkbox::CheckboxRenderer>> checkbox;
  std::optional<loom::entity::Entity<ht::Toaster>> toaster;

  // The order matters: globals and entities come first, then the draw callback, because the first
  // render already reads the Theme and both entities. Settling last means a test starts with the
  // toast fully shown.
  KitWindow() {
    w.platform_window().simulate_resize({ loom::geometry::px(800), loom::geometry::px(1000) });
    w.update([&](Window&, App& app) {
      // Variant 0 is the Radicle kit and 1 is Shadow UI. The test builds its own expected Theme
      // with these same arguments, so the two must stay alike.
      app.set_global(Theme::create(0, std::nullopt, std::nullopt));
      app.set_global(syntax_manager());
      focus = app.focus_handle();
      checkbox = hc::checkbox::new_checkbox_renderer(app);
      toaster = ht::Toaster::new_entity(ht::ToastPlacement::BottomRight, app);
      push_toast(app);
    });
    w.draw([this](Window& window, App& app) { return render(window, app); });
    settle();
  }
  // The callback goes first, so that no later draw can enter render once the handles are empty.
  // The entities are then released while the window and its App still exist, `w` being the first
  // member and so the last destroyed.
  ~KitWindow() {
    *w.build = nullptr;
    checkbox.reset();
    toaster.reset();
  }

  // One state cell is filled and shared by a toast of each kit. KitToast wraps the pair, and the
  // toaster receives that wrapper as the view to show.
  void push_toast(App& app) {
    auto state = hc::SharedCell<ht::ToastState>::make();
    {
      // The inner scope ends this mutable borrow before the kit toasts are built over the same
      // cell.
      auto s = state->borrow_mut();
      s->event_target.set(app.new_entity<ht::ToastElementRenderer>([](auto&) { return ht::ToastElementRenderer {}; }));
      s->motion_value.set(app.new_entity<hc::motion::MotionValue>(
          [](auto&) { return hc::motion::MotionValue(0, hc::motion::ease_in_out_tween(0.15f)); }));
      s->toast_id = ElementId::name("saved");
      s->content = std::make_shared<const std::function<AnyElement(Window&, App&)>>(
          [](Window&, App&) { return loom::tests::swatch(100, 20).into_element(); });
    }
    auto radicle = radicle::components::toaster::Toast::new_entity(state, app);
    auto shadow = shadow_ui::components::toaster::Toast::new_entity(state, app);
    auto shown = app.new_entity<KitToast>([&](auto&) { return KitToast { radicle, shadow }; });
    // The toaster takes one headless toast beside the view. It is taken from the Radicle toast
    // whichever kit is on show, as both were made over the same state.
    auto headless = radicle.read(app).content;
    toaster->update(app, [&](ht::Toaster& t, auto& cx) { t.push_toast(headless, loom::components::AnyView::from(shown), cx); });
  }

  // Builds the whole tree anew from the current Theme and keeps no style between draws. Each
  // control has the same element id in both kits, and the lasting state comes from the entities
  // held by KitWindow.
  AnyElement render(Window&, App& app) {
    const Theme& t = app.global<Theme>();
    const bool shadow = t.is_shadow_ui();
    auto controls = loom::components::div().style([](loom::style::StyleRefinement& s) {
      s.display = loom::style::Display::Flex;
      s.align_items = loom::style::AlignItems::Start;
      s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(8));
    });
    namespace rb = radicle::components::button;
    namespace sb = shadow_ui::components::button;
    controls.children.push_back(
        named("solid", shadow ? button_of<sb::Button>("solid", false, {}) : button_of<rb::Button>("solid", false, {})));
    // Only this button gets the focus handle, so the focus checks can't affect the other two.
    controls.children.push_back(
        named("focus", shadow ? button_of<sb::Button>("focus", false, focus) : button_of<rb::Button>("focus", false, focus)));
    controls.children.push_back(named(
        "disabled", shadow ? button_of<sb::Button>("disabled", true, {}) : button_of<rb::Button>("disabled", true, {})));
    namespace rc = radicle::components::checkbox;
    namespace sc = shadow_ui::components::checkbox;
    controls.children.push_back(named("check", shadow ? checkbox_of<sc::Checkbox, sc::CheckboxVariant>(*checkbox)
                                                      : checkbox_of<rc::Checkbox, rc::CheckboxVariant>(*checkbox)));

    // For the field and the slider the headless element is made once and the kit only adds styles
    // to its config or props. The id and the default value are therefore the same on both sides of
    // a switch.
    auto field = hc::text_field::TextField::make(ElementId::name("field"));
    field.config.default_value = xstd::SharedString("abc");
    if (shadow) {
      shadow_ui::components::text_field::shadow_ui_text_field_styles(field.config, {}, t);
    } else {
      radicle::components::text_field::radicle_text_field_styles(field.config, {}, t);
    }
    auto slider = hc::slider::Slider::make(ElementId::name("slider"));
    if (shadow) {
      shadow_ui::components::slider::shadow_ui_slider_styles(slider.props, { 2, ColorRole::Primary, false }, t);
    } else {
      radicle::components::slider::radicle_slider_styles(
          slider.props, { 2, theme::ScaleColor::ByRole, ColorRole::Primary, false }, t);
    }
    // `w` is captured by value because the returned modifier is used after this call has ended.
    auto width = [](float w) {
      return [w](loom::style::StyleRefinement& s) { s.size.width = loom::geometry::Length(loom::geometry::px(w)); };
    };
    // The field and the slider have no recorded names. expect_window finds them by their painted
    // size, so the width of 200 here and the sizes there must agree.
    auto inputs = loom::components::div()
                      .style([](loom::style::StyleRefinement& s) {
                        s.display = loom::style::Display::Flex;
                        s.align_items = loom::style::AlignItems::Center;
                        s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(16));
                      })
                      .child(loom::components::div().style(width(200)).child(std::move(field).into_element()).into_element())
                      .child(loom::components::div().style(width(200)).child(std::move(slider).into_element()).into_element());

    const xstd::SharedString reply { std::string(kReply) };
    AnyElement text = shadow ? shadow_ui::components::rich_text::RichText::make(ElementId::name("reply"), reply).into_element()
                             : radicle::components::rich_text::RichText(ElementId::name("reply"), reply).into_element();
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.flex_direction = loom::style::FlexDirection::Column;
          s.align_items = loom::style::AlignItems::Start;
          s.gap.height = loom::geometry::DefiniteLength(loom::geometry::px(16));
          s.padding.left = loom::geometry::DefiniteLength(loom::geometry::px(10));
          s.padding.top = loom::geometry::DefiniteLength(loom::geometry::px(10));
        })
        .child(std::move(controls).into_element())
        .child(std::move(inputs).into_element())
        .child(loom::components::div().style(width(600)).child(std::move(text)).into_element())
        .child(loom::components::AnyView::from(*toaster).into_element())
        .into_element();
  }

  // Asks for a redraw and then runs one frame, so that the scene read afterwards was painted from
  // the current state.
  void redraw() {
    w.update([](Window& win, App&) { win.request_redraw(); });
    w.frame();
  }
  // Lets the toast's entrance finish and background work arrive.
  void settle() {
    // Fourteen passes of 16 ms move the clock on by 224 ms. Each pass advances the clock, runs the
    // tasks that became ready and only then draws, so what they changed is painted in the same
    // pass.
    for (int i = 0; i < 14; ++i) {
      w.cx.platform().advance_clock_without_running(std::chrono::milliseconds(16));
      w.cx.run_until_parked();
      redraw();
    }
  }
  // Exactly one redraw follows the change, with no settling. This is what holds the kits to
  // restyling on the very next frame; more frames here would hide a late update.
  void change_theme(const std::function<void(Theme&)>& f) {
    w.update([&](Window&, App& app) { app.update_global<Theme>([&](Theme& t, App&) { f(t); }); });
    redraw();
  }
  const loom::scene::Scene& scene() { return w.platform_window().last_scene(); }
  // Counts the occupied entity slots. The test takes the count before and after a switch to see
  // that it stays the same.
  std::uint64_t live_entities() {
    std::uint64_t n = 0;
    w.update([&](Window&, App& app) { n = app.entities().occupied(); });
    return n;
  }
  // The bounds are copied out of the last rendered frame. An unknown name records a failure and
  // yields empty bounds, so the caller carries on instead of reading an empty optional.
  Bounds at(const std::string& name) {
    std::optional<Bounds> out;
    w.update([&](Window& win, App&) {
      const auto& m = win.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    EXPECT_TRUE(out.has_value()) << name;
    return out.value_or(Bounds {});
  }
  // Moves the mouse without drawing, so the caller must redraw before it looks at the scene.
  void move_to_center(const std::string& name) {
    const Bounds b = at(name);
    w.move_to(b.origin.x.value + b.size.width.value / 2, b.origin.y.value + b.size.height.value / 2);
  }
  // The mouse over nothing but the window's background.
  void move_away() {
    // In the 800 by 1000 window this point is right of the widest row, the reply, which ends at 10
    // + 600 = 610, and far above the toast in the bottom right corner.
    w.move_to(790, 120);
    redraw();
  }
};

// What the window should show, taken from a Theme built apart from the
// window's with the same variant, mode and scheme.
struct Look {
  // The boxes are compared by expect_painted, while the loose colours below are matched against
  // single quads or shadows. An empty `toast_border` means that the kit paints none.
  Expected solid, hovered, pressed, focused, disabled, checked, field, track, range;
  float field_height { 0 };
  Hsla toast_fill {};
  std::optional<Hsla> toast_border;
  // Radicle: the table's frame and head; Shadow UI: its column rules.
  Hsla table_rule {};
  Hsla code_frame {};
};

// Takes the colours straight from the Theme's scales and doesn't call the kit's style functions,
// so a wrong lookup in a component can't also change the expectation.
Look radicle_look(const Theme& t) {
  const auto& gray = theme::gray_scale(t.scales);
  const auto& accent = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, ColorRole::Primary);
  const auto& muted = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, ColorRole::Muted);
  const Hsla s10 = accent.step(10);
  Look l;
  l.solid = { accent.step(9), 4 };
  l.hovered = { accent.step(10), 4 };
  // The pressed colour is worked out from step 10, the hover colour: saturation times 1.1 and
  // lightness times 0.92, both capped at 1. A saturation of 0.95 would give 1.045 and so 1, and a
  // lightness of 0.5 gives 0.46.
  l.pressed = { Hsla { s10.h, std::min(s10.s * 1.1f, 1.0f), std::min(s10.l * 0.92f, 1.0f), s10.a }, 4 };
  // Focus keeps the resting fill and only adds the outline, so a focused button differs from
  // `solid` by that alone.
  l.focused = { accent.step(9), 4, 0, {}, kit_scene::OutlineSpec { accent.alpha_step(8), 2, 2 } };
  l.disabled = { gray.alpha_step(3), 4 };
  l.checked = { accent.alpha_step(5), 3 };
  l.field = { theme::page_surface(t.is_dark()), t.radius(theme::RadiusKind::ThemeDefault, 0), 0,
              { kit_scene::ring(gray.alpha_step(7)) } };
  // This height comes from the Theme's spacing, while Shadow UI's is a fixed 32. Together with the
  // width of 200 it is the key by which the field's quad is found.
  l.field_height = t.space[5];
  l.track = { gray.alpha_step(4), 4 };
  l.range = { accent.step(6), 4 };
  l.toast_fill = Theme::panel_background(t.scales);
  l.table_rule = gray.step(3);
  l.code_frame = muted.alpha_step(5);
  return l;
}

// The colours come from the active polychromy and not from `t.scales`, so a change of scheme shows
// up here. Hover and pressed use the Theme's own role lookups where Radicle's look calculates the
// pressed colour.
Look shadow_ui_look(const Theme& t) {
  const auto& s = t.polychromy();
  const auto& role = Theme::scheme_role_colors(s, ColorRole::Primary);
  const Hsla color = Theme::role_color(s, ColorRole::Primary);
  Look l;
  l.solid = { color, 8, 0.5f };
  l.hovered = { Theme::role_hover_color(s, ColorRole::Primary), 8, 0.5f };
  l.pressed = { Theme::role_pressed_color(s, ColorRole::Primary), 8, 0.5f };
  l.focused = { color, 8, 0.5f, {}, kit_scene::OutlineSpec { role.alpha_step(8), 2, 2 } };
  l.disabled = { s.gray_scale.alpha_step(3), 8, 0.5f };
  l.checked = { s.primary_scale.alpha_step(5), 8, 0.5f };
  l.field = { theme::page_surface(t.is_dark()), 8, 0.5f, { kit_scene::ring(s.muted_scale.alpha_step(5)) } };
  l.field_height = 32;
  l.track = { s.muted_scale.alpha_step(4), 4 };
  l.range = { role.step(6), 4 };
  l.toast_fill = s.muted_scale.step(2);
  l.toast_border = s.gray_scale.step(6);
  l.table_rule = s.muted_scale.step(6);
  l.code_frame = Theme::role_border_color(s, ColorRole::Muted);
  return l;
}

Look look_of(const Theme& t) { return t.is_shadow_ui() ? shadow_ui_look(t) : radicle_look(t); }

// All four widths must match exactly, which tells a rule on the right side only (0, 1, 0, 0) from
// a full frame (1, 1, 1, 1).
bool edges(const loom::scene::Quad& q, float top, float right, float bottom, float left) {
  return q.border_widths.top.value == top && q.border_widths.right.value == right &&
         q.border_widths.bottom.value == bottom && q.border_widths.left.value == left;
}
std::size_t count_quads(const loom::scene::Scene& scene, const std::function<bool(const loom::scene::Quad&)>& f) {
  std::size_t n = 0;
  // The predicate's bool adds 0 or 1 to the count.
  for (const auto& q : scene.quads()) n += f(q);
  return n;
}
// How many background quads lie exactly at `b`: a stale look would add one.
std::size_t fills_at(const loom::scene::Scene& scene, const Bounds& b) {
  // A border is a quad of its own at the same bounds, so quads with a top border are left out of
  // the count.
  return count_quads(scene, [&](const loom::scene::Quad& q) { return q.bounds == b && q.border_widths.top.value == 0; });
}

// The named wrapper is as large as its control, so the recorded bounds are also those of the
// control's own quad. The fill is counted as well as compared, since a leftover quad could lie
// under a correct one.
void expect_box(KitWindow& k, const std::string& name, const Expected& e, const std::string& what) {
  const Bounds b = k.at(name);
  kit_scene::expect_painted(k.scene(), b, e, what + " " + name);
  if (e.fill) {
    EXPECT_EQ(fills_at(k.scene(), b), 1u) << what << " " << name;
  }
}

// Every part of the window at rest (the mouse away, nothing focused).
void expect_window(KitWindow& k, const Theme& t, const std::string& what) {
  // The ASSERT lines below leave only this function: when a part isn't found the later parts are
  // skipped, but the test goes on with its next step.
  const Look l = look_of(t);
  const auto& scene = k.scene();
  expect_box(k, "solid", l.solid, what);
  expect_box(k, "focus", l.solid, what);
  expect_box(k, "disabled", l.disabled, what);
  expect_box(k, "check", l.checked, what);

  // Field, track and range are found by size: 200 by the kit's field height, 200 by 8, and 100 by
  // 8. The range is half the track because the slider is never moved from its initial value.
  const auto field = kit_scene::quad_of_size(scene, 200, l.field_height);
  ASSERT_TRUE(field) << what << " field";
  kit_scene::expect_painted(scene, *field, l.field, what + " field");
  const auto track = kit_scene::box_of_size(scene, 200, 8);
  ASSERT_TRUE(track) << what << " track";
  kit_scene::expect_painted(scene, *track, l.track, what + " track");
  const auto range = kit_scene::box_of_size(scene, 100, 8);
  ASSERT_TRUE(range) << what << " range";
  kit_scene::expect_painted(scene, *range, l.range, what + " range");

  // The toast: one box in the kit's look.
  const auto toast = count_quads(scene, [&](const loom::scene::Quad& q) {
    return q.bounds.size.width.value == 320 && q.border_widths.top.value == 0;
  });
  EXPECT_EQ(toast, 1u) << what << " toast";
  EXPECT_EQ(count_quads(scene,
                        [&](const loom::scene::Quad& q) {
                          return q.bounds.size.width.value == 320 && q.border_widths.top.value == 0 &&
                                 q.fill.color == l.toast_fill;
                        }),
            1u)
      << what << " toast fill";
  EXPECT_EQ(count_quads(scene,
                        [&](const loom::scene::Quad& q) {
                          // The optional is tested before it is dereferenced, so in Radicle no
                          // quad matches and the expected count is 0.
                          return q.bounds.size.width.value == 320 && q.border_widths.top.value == 1 &&
                                 l.toast_border && q.border_color == *l.toast_border;
                        }),
            l.toast_border ? 1u : 0u)
      << what << " toast border";

  // The reply.
  if (t.is_shadow_ui()) {
    // A rule right of every cell of the first column: the head and two rows.
    EXPECT_EQ(count_quads(scene, [&](const loom::scene::Quad& q) {
                return edges(q, 0, 1, 0, 0) && q.border_color == l.table_rule;
              }),
              3u)
        << what << " table rules";
    EXPECT_EQ(count_quads(scene, [&](const loom::scene::Quad& q) {
                return edges(q, 1, 1, 1, 1) && q.border_color == l.code_frame;
              }),
              1u)
        << what << " code frame";
  } else {
    EXPECT_EQ(count_quads(scene, [&](const loom::scene::Quad& q) {
                return edges(q, 1, 1, 1, 1) && q.border_color == l.table_rule;
              }),
              1u)
        << what << " table frame";
    // Radicle draws the code frame as an inset shadow and not as a border, so it is looked for
    // among the shadows.
    std::size_t rings = 0;
    for (const auto& s : scene.shadows()) rings += s.inset && s.color == l.code_frame;
    EXPECT_EQ(rings, 1u) << what << " code frame";
  }
}

// Hover, press, focus and disabled through the mouse.
void expect_states(KitWindow& k, const Theme& t, const std::string& what) {
  // Expects the window at rest and leaves it so, with the mouse away and nothing focused, because
  // the next expect_window relies on that. Each injected event is followed by a redraw before the
  // scene is read.
  const Look l = look_of(t);
  k.move_to_center("solid");
  k.redraw();
  expect_box(k, "solid", l.hovered, what + " hovered");
  // The point is worked out once so that press and release land on the same spot, even though the
  // button is redrawn in between.
  const Bounds solid = k.at("solid");
  const float x = solid.origin.x.value + solid.size.width.value / 2, y = solid.origin.y.value + solid.size.height.value / 2;
  k.w.press(x, y);
  k.redraw();
  expect_box(k, "solid", l.pressed, what + " pressed");
  k.w.release(x, y);
  k.move_away();
  expect_box(k, "solid", l.solid, what + " released");

  k.move_to_center("disabled");
  k.redraw();
  expect_box(k, "disabled", l.disabled, what + " disabled under the mouse");

  // A press focuses the focusable button; the mouse then leaves it.
  const Bounds f = k.at("focus");
  k.w.click(f.origin.x.value + f.size.width.value / 2, f.origin.y.value + f.size.height.value / 2);
  k.move_away();
  expect_box(k, "focus", l.focused, what + " focused");
  // Focus stays after the mouse has left, so it has to be dropped here. Otherwise the next theme's
  // check would find this button with its outline.
  k.w.update([](Window& win, App&) { win.blur(); });
  k.redraw();
  expect_box(k, "focus", l.solid, what + " blurred");
}

// A single window lives through seven looks, the first one and six switches. `expected` takes the
// same changes beside it and supplies the colours to compare with.
TEST(KitWindow, KitModeAndSchemeSwitchesRestyleEveryPartOnTheNextFrameWithTheSameEntities) {
  KitWindow k;
  // Check the box once, in the first kit.
  k.w.click(k.at("check").origin.x.value + 8, k.at("check").origin.y.value + 8);
  k.move_away();

  Theme expected = Theme::create(0, std::nullopt, std::nullopt);
  expect_window(k, expected, "radicle light");
  expect_states(k, expected, "radicle light");

  // The other light scheme of another secondary colour, for the scheme switch.
  const theme::ShadowUIPolychromy* other = nullptr;
  // The scheme must differ in its primary colour too, since the buttons, the checkbox and the
  // slider's range are painted in that role and would otherwise look the same after the switch.
  for (const auto& p : expected.polychromies) {
    if (p.theme_mode == theme::shadow_ui::ThemeMode::Light && p.secondary != expected.polychromy().secondary &&
        p.primary != expected.polychromy().primary) {
      other = &p;
      break;
    }
  }
  ASSERT_NE(other, nullptr);
  // Copied because `other` points into `expected`, which the steps below modify.
  const theme::ShadowUIPolychromy scheme = *other;

  // `change` runs twice, on the window's Theme and on `expected`, so it may depend only on the
  // Theme passed in and on values that stay fixed. `states` adds the mouse and focus checks to a
  // step.
  struct Step {
    const char* name;
    std::function<void(Theme&)> change;
    bool states;
  };
  // Each step changes just one of kit, scheme and mode and builds on the one before, so the order
  // is part of the test. The last step returns to Shadow UI after Radicle has been shown again.
  const Step steps[] = {
    { "shadow ui light", [](Theme& t) { t.variant = 1; }, false },
    { "shadow ui light, another scheme", [&](Theme& t) { t.set_polychromy(theme::shadow_ui::ThemeMode::Light, scheme); }, false },
    { "shadow ui dark", [](Theme& t) { t.change_mode(true); }, true },
    { "radicle dark", [](Theme& t) { t.variant = 0; }, true },
    { "radicle light", [](Theme& t) { t.change_mode(false); }, false },
    { "shadow ui light again", [](Theme& t) { t.variant = 1; }, false },
  };
  for (const auto& step : steps) {
    // Counted before the change, and compared before expect_states sends any input, so that only
    // the switch itself can account for a difference.
    const auto live = k.live_entities();
    k.change_theme(step.change);
    step.change(expected);
    expect_window(k, expected, step.name);
    EXPECT_EQ(k.live_entities(), live) << step.name;
    if (step.states) expect_states(k, expected, step.name);
  }
  k.w.update([&](Window&, App& app) {
    EXPECT_EQ(k.checkbox->read(app).state, hc::checkbox::CheckedState::Checked);
  });
}

}  // namespace

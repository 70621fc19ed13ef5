/*
 * Animates the style of one child box across frames, although the element itself is rebuilt for
 * each layout. request_layout finds the lasting MotionRenderer, initialises its values on the
 * first layout and hands over the settings. Its render then picks a variant, sends the values
 * towards the resolved targets, reports start or completion, steps the values and writes them into
 * the child's style. The layout has to come before the render, which panics without a style and
 * takes the child out of the settings it was given.
 */
#include "headless/components/motion/motion/motion.h"

#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "headless/components/element_state_entity.h"
#include "loom/components/empty.h"
#include "xstd/panic.h"

namespace headless::components::motion {

namespace {
constexpr const char* kComponentName = "headless::components::motion::motion::motion::Motion";

// Null both for an unset name and for a name that is not in the map.
const MotionVariant* find_variant(const MotionSettings& s, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  auto found = s.variants.find(*name);
  return found == s.variants.end() ? nullptr : &found->second;
}

Motion motionable(loom::components::Div child) {
  Motion m;
  // NOTE: one construction site, so every Motion made here shares this id.
  m.settings.element_id = loom::element::ElementId::code_location();
  m.settings.child = std::move(child);
  return m;
}
}  // namespace

const MotionVariant* select_variant(const MotionSettings& s) {
  // A set override name ends the choice here: if it names no known variant the result is null, not
  // the default variant.
  if (s.use_override && s.variant_names[6]) return find_variant(s, s.variant_names[6]);
  const MotionGestureState* best = nullptr;
  for (const auto& gesture : s.gestures) {
    // The highest active kind wins, and >= lets the later of two equal kinds win. With kinds 2, 4
    // and 4 active, the third entry is chosen.
    if (gesture.active && (!best || gesture.kind >= best->kind)) best = &gesture;
  }
  // variant_names has seven entries, so kind 7 must not index it. An active kind 7 still beats the
  // lower kinds and so leads to the default variant, as does a name that is not found.
  if (best && best->kind < 7) {
    const std::optional<std::string>& name = best->name ? best->name : s.variant_names[best->kind];
    if (const MotionVariant* variant = find_variant(s, name)) return variant;
  }
  return find_variant(s, s.variant_names[0]);
}

void MotionRenderer::initialise(const MotionSettings& s, loom::platform::Instant now, loom::app::App& app) {
  const MotionVariant* variant = select_variant(s);
  const MotionTarget resolved = resolve_target(s.animate, variant);
  MotionStyle made;
  for (std::size_t i = 0; i < kScalarProperties; ++i) {
    const auto p = static_cast<MotionProperty>(i);
    // A property the first target does not name gets no value, and render skips targets without
    // one, so it stays unanimated even if a later variant names it.
    if (!resolved.values[p]) continue;
    made[p].emplace(rest_value(p), resolve_transition(p, variant, resolved, s.transitions, s.transition));
    // set moves the current value but keeps the target at the rest value; the animate_to in the
    // following render starts the movement from here.
    if (const auto& initial = s.initial[p]) made[p]->set(*initial, now, app);
  }
  if (resolved.values.border_color) {
    const Transition transition =
        resolve_transition(MotionProperty::BorderColor, variant, resolved, s.transitions, s.transition);
    // The channels h, s, l and a are four separate values under one transition, each starting at 0
    // unless an initial colour is given.
    made.border_color.emplace(std::array<MotionValue, 4> {MotionValue(0, transition), MotionValue(0, transition),
                                                          MotionValue(0, transition), MotionValue(0, transition)});
    if (const auto& initial = s.initial.border_color) {
      auto& c = *made.border_color;
      c[0].set(initial->h, now, app);
      c[1].set(initial->s, now, app);
      c[2].set(initial->l, now, app);
      c[3].set(initial->a, now, app);
    }
  }
  style = std::move(made);
}

loom::element::AnyElement MotionRenderer::render(loom::window::Window& window, loom::app::App& app) {
  // An earlier render has moved the child out, so rendering again without a new layout draws
  // nothing.
  if (!settings || !settings->child) return loom::components::empty();
  if (!style) xstd::panic("Defaultable option value must be present");
  const loom::platform::Instant now = app.background_executor().now();
  MotionStyle& s = *style;

  // This runs before the new targets are read, so an instant value lands on the target left by the
  // preceding render.
  s.for_each_value([&](MotionValue& v) {
    v.set_instant(instant);
    if (instant) v.jump(v.target());
  });

  const MotionVariant* variant = select_variant(*settings);
  const MotionTarget resolved = resolve_target(settings->animate, variant);
  for (std::size_t i = 0; i < kScalarProperties; ++i) {
    const auto p = static_cast<MotionProperty>(i);
    const auto& target = resolved.values[p];
    if (!target || !s[p]) continue;
    if (p == MotionProperty::Rotate) log_rotation_target(s, *target);
    if (p == MotionProperty::Radius) log_radius_target(s, *target);
    s[p]->animate_to(*target, now);
  }
  if (resolved.values.border_color && s.border_color) {
    const auto& c = *resolved.values.border_color;
    auto& v = *s.border_color;
    v[0].animate_to(c.h, now);
    v[1].animate_to(c.s, now);
    v[2].animate_to(c.l, now);
    v[3].animate_to(c.a, now);
  }

  // Read after the new targets are set but before the step below, so a fresh target already counts
  // as movement in this frame.
  const bool completed = is_completed(s);
  const bool was = was_animating;
  was_animating = !completed;
  // NOTE: clones, since a callback may change the settings they live in.
  auto motion_on_start = settings->on_start;
  auto motion_on_complete = settings->on_complete;
  auto variant_on_start = variant ? variant->on_start : nullptr;
  auto variant_on_complete = variant ? variant->on_complete : nullptr;
  auto child = std::move(*settings->child);
  settings->child.reset();
  // Callbacks fire on the change between rest and movement, not per frame. The element's own start
  // callback runs before the variant's, and its completion callback after the variant's.
  if (!completed && !was) {
    if (motion_on_start) (*motion_on_start)(window, app);
    if (variant_on_start) (*variant_on_start)(window, app);
  } else if (completed && was) {
    if (variant_on_complete) (*variant_on_complete)(app);
    if (motion_on_complete) (*motion_on_complete)(*this, app);
  }
  // Decided from the state before the step: if the values settle in the step below, one more frame
  // still comes, and that frame reports the completion.
  if (!completed) window.schedule_redraw_next_frame();

  style->for_each_value([&](MotionValue& v) { v.tick(now, app); });
  // Written after the step, so the child is drawn with this frame's values.
  write_motion_style(*style, *child.interactivity.base_style);
  return std::move(child).into_element();
}

Motion Motion::from(loom::components::Div child) { return motionable(std::move(child)); }

loom::element::AnyElement Motion::into_element() && { return loom::element::make_element(std::move(*this)); }

std::optional<loom::element::ElementId> Motion::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, Motion::RequestLayoutState> Motion::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  // A renderer supplied by the owner takes precedence over the one in element state. Elements
  // without an id fall back to the integer id 0.
  loom::entity::Entity<MotionRenderer> handle =
      renderer ? *renderer
               : components::element_state_entity<MotionRenderer>(
                     settings.element_id ? *settings.element_id : loom::element::ElementId::integer(0), window, app);
  const loom::platform::Instant now = app.background_executor().now();
  app.update_entity(handle, [&](MotionRenderer& r, loom::app::Context<MotionRenderer>&) {
    // initialise must read the settings before the next line moves them away.
    if (!r.style) r.initialise(settings, now, app);
    r.settings = std::move(settings);
  });
  return layout_child(loom::components::AnyView::from(handle).into_element(), window, app);
}

}  // namespace headless::components::motion

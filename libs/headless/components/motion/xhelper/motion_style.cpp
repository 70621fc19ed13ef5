/*
 * Decides what a motion style aims for and how it reaches the child's style. resolve_target lays a
 * variant over the base target, resolve_transition picks the transition for one property, and
 * write_motion_style copies the current values into the style refinement. Properties without a
 * value are left untouched there, so what the child set itself survives. The rest is the
 * completion test that the renderer and the rotation share, and the debug text for the log.
 */
#include "headless/components/motion/xhelper/motion_style.h"

#include "xlog/xlog.h"

namespace headless::components::motion {

namespace {
constexpr const char* kStyleTarget = "headless::components::motion::xhelper::motion_style::motion_style";
constexpr const char* kTranslateTarget = "headless::components::motion::xhelper::motion_style::xtranslate";
constexpr const char* kScaleTarget = "headless::components::motion::xhelper::motion_style::xscale";
constexpr const char* kRotateTarget = "headless::components::motion::xhelper::motion_style::xrotate";
constexpr const char* kRadiusTarget = "headless::components::motion::xhelper::motion_style::xradius";

using loom::geometry::px;

// A float as its debug form prints it: "1.0", "0.25".
std::string float_debug(float v) {
  std::string text = loom::geometry::shortest_decimal(v);
  // A whole number such as "1" gains ".0". The letters in the set keep exponents, nan and inf from
  // getting it.
  if (text.find_first_of(".eEnN") == std::string::npos) text += ".0";
  return text;
}

std::string optional_value(const std::optional<MotionValue>& v) {
  return v ? "Some(" + float_debug(v->current()) + ")" : "None";
}

float current_or(const std::optional<MotionValue>& v, float fallback) { return v ? v->current() : fallback; }

// Absent values count as being at rest, so a style with no values at all is complete.
bool quiet_completed(const MotionStyle& style) {
  for (const auto& v : style.values) {
    if (v && !v->at_rest()) return false;
  }
  if (style.border_color) {
    for (const auto& v : *style.border_color) {
      if (!v.at_rest()) return false;
    }
  }
  return true;
}
}  // namespace

// The value at which a property changes nothing: factor 1 for scale and opacity, 0 for the others.
// New values start here before any initial value is applied.
float rest_value(MotionProperty property) {
  switch (property) {
    case MotionProperty::ScaleX:
    case MotionProperty::ScaleY:
    case MotionProperty::Opacity:
      return 1;
    default:
      return 0;
  }
}

Transition builtin_transition(MotionProperty property) {
  // This compares enum positions: properties up to and including Rotate get a spring, later ones a
  // 0.3 s tween. Reordering MotionProperty would change which default a property gets.
  if (static_cast<std::uint8_t>(property) <= static_cast<std::uint8_t>(MotionProperty::Rotate)) return Spring {};
  return ease_in_out_tween(0.3f);
}

MotionTarget resolve_target(const MotionTarget& base, const MotionVariant* variant) {
  if (!variant) return base;
  MotionTarget out;
  for (std::size_t i = 0; i < kScalarProperties; ++i) {
    // Merged property by property: a variant that sets only the opacity keeps the base's width,
    // height and the rest.
    out.values.values[i] = variant->values.values[i] ? variant->values.values[i] : base.values.values[i];
  }
  out.values.border_color = variant->values.border_color ? variant->values.border_color : base.values.border_color;
  out.transition = variant->transition ? variant->transition : base.transition;
  out.transitions = base.transitions;
  // The variant's entries replace base entries for the same property; other base entries stay.
  for (const auto& [property, transition] : variant->transitions) out.transitions.insert_or_assign(property, transition);
  return out;
}

// Runs from the most specific source to the least and returns the first match: the variant, the
// per-property entries of the target and then of the element, their general transitions in the
// same order, and last the built-in default.
Transition resolve_transition(MotionProperty p, const MotionVariant* variant, const MotionTarget& resolved,
                              const TransitionMap& element_transitions,
                              const std::optional<Transition>& element_transition) {
  // The variant is asked before the merged target so that its general transition beats a
  // per-property entry of the base. If the base has an entry for Opacity and the variant only a
  // general transition, Opacity uses the variant's.
  if (variant) {
    if (auto found = variant->transitions.find(p); found != variant->transitions.end()) return found->second;
    if (variant->transition) return *variant->transition;
  }
  if (auto found = resolved.transitions.find(p); found != resolved.transitions.end()) return found->second;
  if (auto found = element_transitions.find(p); found != element_transitions.end()) return found->second;
  if (resolved.transition) return *resolved.transition;
  if (element_transition) return *element_transition;
  return builtin_transition(p);
}

std::string MotionStyle::debug() const {
  const MotionStyle& s = *this;
  std::string out = "MotionStyle { bounds: ";
  if (bounds) {
    out += "Some(Bounds { origin: (" + float_debug(bounds->origin.x.value) + ", " + float_debug(bounds->origin.y.value) +
           "), size: (" + float_debug(bounds->size.width.value) + ", " + float_debug(bounds->size.height.value) + ") })";
  } else {
    out += "None";
  }
  // The printed order is fixed by this table and does not follow the enum, so a new property has
  // to be added here to show up in the text.
  const std::pair<const char*, MotionProperty> order[] = {
      {"top", MotionProperty::Top},       {"translate_x", MotionProperty::TranslateX},
      {"translate_y", MotionProperty::TranslateY}, {"scale_x", MotionProperty::ScaleX},
      {"scale_y", MotionProperty::ScaleY}, {"rotate", MotionProperty::Rotate},
      {"width", MotionProperty::Width},   {"height", MotionProperty::Height},
      {"radius", MotionProperty::Radius}, {"opacity", MotionProperty::Opacity},
      {"max_w", MotionProperty::MaxW},    {"max_h", MotionProperty::MaxH},
  };
  for (const auto& [name, property] : order) out += std::string(", ") + name + ": " + optional_value(s[property]);
  out += ", border_color: ";
  if (border_color) {
    const auto& c = *border_color;
    out += "Some(Hsla { h: " + float_debug(c[0].current()) + ", s: " + float_debug(c[1].current()) +
           ", l: " + float_debug(c[2].current()) + ", a: " + float_debug(c[3].current()) + " })";
  } else {
    out += "None";
  }
  return out + " }";
}

// Each call writes a log line, including the calls made while the style is being written.
bool is_completed(const MotionStyle& style) {
  const bool completed = quiet_completed(style);
  XLOG_DEBUG(kStyleTarget, "is_completed={}", completed);
  return completed;
}

// The renderer calls this before animate_to, so the logged style still holds the values from
// before the new target is applied.
void log_rotation_target(const MotionStyle& style, float target) {
  XLOG_DEBUG(kRotateTarget, "motion_style={}", style.debug());
  XLOG_DEBUG(kRotateTarget, "rotation=Radians({})", float_debug(target));
}

void log_radius_target(const MotionStyle& style, float target) {
  XLOG_DEBUG(kRadiusTarget, "motion_style={}", style.debug());
  XLOG_DEBUG(kRadiusTarget, "radius={}", float_debug(target));
}

void write_motion_style(const MotionStyle& s, loom::style::StyleRefinement& out) {
  using P = MotionProperty;
  if (const auto& top = s[P::Top]) out.inset.top = loom::geometry::Length(px(top->current()));

  XLOG_DEBUG(kTranslateTarget, "compute_translate, is_completed={}", is_completed(s));
  // The two axes are written as one point, so an axis without a value is filled with 0, meaning no
  // shift. With only TranslateX at 12 the result is (12, 0).
  if (s[P::TranslateX] || s[P::TranslateY]) {
    out.translate = loom::geometry::Point<loom::geometry::Pixels> {px(current_or(s[P::TranslateX], 0)),
                                                                   px(current_or(s[P::TranslateY], 0))};
  }

  XLOG_DEBUG(kScaleTarget, "compute_scale, is_completed={}", is_completed(s));
  // Here the missing axis is filled with 1, since 0 would collapse the box along it.
  if (s[P::ScaleX] || s[P::ScaleY]) {
    out.scale = loom::geometry::Size<float> {current_or(s[P::ScaleX], 1), current_or(s[P::ScaleY], 1)};
  }

  XLOG_DEBUG(kRotateTarget, "compute_rotate, is_completed={}", is_completed(s));
  if (const auto& rotate = s[P::Rotate]) {
    // The test covers the whole style, not just the angle: while any other value still moves, the
    // current angle is written instead.
    if (is_completed(s)) {
      // NOTE: at rest the target angle is shown, not a value that stopped
      // within the rest distance of it.
      out.rotation = loom::style::Radians {rotate->target()};
    } else {
      XLOG_DEBUG(kRotateTarget, "value={}", float_debug(rotate->current()));
      XLOG_DEBUG(kRotateTarget, "completed_value={}", float_debug(rotate->target()));
      out.rotation = loom::style::Radians {rotate->current()};
    }
  }

  if (const auto& opacity = s[P::Opacity]) out.opacity = opacity->current();
  if (const auto& width = s[P::Width]) out.size.width = loom::geometry::Length(px(width->current()));
  if (const auto& height = s[P::Height]) out.size.height = loom::geometry::Length(px(height->current()));
  if (const auto& max_w = s[P::MaxW]) out.max_size.width = loom::geometry::Length(px(max_w->current()));
  if (const auto& max_h = s[P::MaxH]) out.max_size.height = loom::geometry::Length(px(max_h->current()));
  if (const auto& radius = s[P::Radius]) {
    // One animated radius serves all four corners, replacing any separate corner radii the child
    // had.
    const loom::geometry::AbsoluteLength r(px(radius->current()));
    out.corner_radii = {r, r, r, r};
  }
  if (s.border_color) {
    // The channel order h, s, l, a must match the order in which the renderer fills and targets
    // the four values.
    const auto& c = *s.border_color;
    out.border_color = color::Hsla {c[0].current(), c[1].current(), c[2].current(), c[3].current()};
  }
}

}  // namespace headless::components::motion

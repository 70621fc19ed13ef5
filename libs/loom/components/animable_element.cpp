/*
 * Animates a div by elapsed time. On each layout the start instant is fetched from element state,
 * or set to now the first time, and the seconds since then become a progress, which is eased and
 * given to the animator or used to mix the style pair. The changed child is then laid out in this
 * element's place. While the animation is not done, a redraw is requested for the next frame,
 * which leads back to the layout; once done, the completion callback runs instead.
 */
#include "loom/components/animable_element.h"

#include <chrono>
#include <cmath>

#include "loom/app/app.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::components {

namespace {
constexpr const char* kAnimableTarget = "loom::components::animable_element::animable_element";

using geometry::DefiniteLength;
using geometry::FixedLength;
using geometry::Length;

// `t` is not clamped, so a curve that overshoots carries on past the end: 10 to 20 at 1.2 gives
// 22.
float mix(float a, float b, float t) { return a + (b - a) * t; }
Pixels mix(Pixels a, Pixels b, float t) { return Pixels(mix(a.value, b.value, t)); }
FixedLength mix(FixedLength a, FixedLength b, float t) { return geometry::lerp_fixed_length(a, b, t); }
DefiniteLength mix(DefiniteLength a, DefiniteLength b, float t) {
  // Values of different kinds have no common scale to mix on, so the start value holds for every
  // `t`.
  if (a.kind != b.kind) return a;
  return {a.kind, mix(a.value, b.value, t)};
}
Length mix(const Length& a, const Length& b, float t) { return geometry::lerp_length(a, b, t); }
color::Hsla mix(const color::Hsla& a, const color::Hsla& b, float t) { return color::Hsla::lerp_rgb(a, b, t); }
style::Radians mix(style::Radians a, style::Radians b, float t) { return {mix(a.value, b.value, t)}; }
geometry::Size<float> mix(geometry::Size<float> a, geometry::Size<float> b, float t) {
  return {mix(a.width, b.width, t), mix(a.height, b.height, t)};
}
Point<Pixels> mix(Point<Pixels> a, Point<Pixels> b, float t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
style::Background mix(const style::Background& a, const style::Background& b, float t) {
  // Unless both fills are solid, the start background stays for every `t`.
  if (a.fill_type != style::FillType::Solid || b.fill_type != style::FillType::Solid) return a;
  return style::Background::solid(mix(a.color, b.color, t));
}

// A field missing on either side comes back as it is in `a`: 0 and 1 at 0.25 give 0.25, but unset
// and 1 give unset.
template <class T>
std::optional<T> mix_field(const std::optional<T>& a, const std::optional<T>& b, float t) {
  if (!a || !b) return a;
  return mix(*a, *b, t);
}
// Each side is decided alone, so a top set in both is mixed while a left set only in `a` keeps its
// value.
template <class T>
geometry::EdgesRefinement<T> mix_field(const geometry::EdgesRefinement<T>& a, const geometry::EdgesRefinement<T>& b,
                                       float t) {
  return {mix_field(a.top, b.top, t), mix_field(a.right, b.right, t), mix_field(a.bottom, b.bottom, t),
          mix_field(a.left, b.left, t)};
}
template <class T>
geometry::CornersRefinement<T> mix_field(const geometry::CornersRefinement<T>& a,
                                         const geometry::CornersRefinement<T>& b, float t) {
  return {mix_field(a.top_left, b.top_left, t), mix_field(a.top_right, b.top_right, t),
          mix_field(a.bottom_right, b.bottom_right, t), mix_field(a.bottom_left, b.bottom_left, t)};
}
template <class T>
geometry::SizeRefinement<T> mix_field(const geometry::SizeRefinement<T>& a, const geometry::SizeRefinement<T>& b,
                                      float t) {
  return {mix_field(a.width, b.width, t), mix_field(a.height, b.height, t)};
}
}  // namespace

AnimationProgress animation_progress(const Animation& animation, float elapsed) {
  if (!animation.duration) return {1.0f, true};
  float t = elapsed / *animation.duration;
  bool done = false;
  // At exactly the duration `t` is 1 but not yet done, so a run that does not repeat ends on a
  // later frame.
  if (t > 1.0f) {
    if (!animation.repeat) {
      done = true;
      t = 1.0f;
    } else if (animation.oscillate) {
      // One cycle there and back is 2 long: 1.25 folds to 0.75 on the way back, and 2.25 gives
      // 0.25, going forwards again.
      const float w = std::fmod(t, 2.0f);
      t = w > 1.0f ? 2.0f - w : w;
    } else {
      // Each run starts over from the beginning: 2.25 gives 0.25.
      t = std::fmod(t, 1.0f);
    }
  }
  return {t, done};
}

style::StyleRefinement mix_refinements(const style::StyleRefinement& from, const style::StyleRefinement& to, float t) {
  // NOTE: start from `from`, so its fields that cannot be mixed are kept;
  // only fields set in both change.
  style::StyleRefinement out = from;
  // A field is mixed only if it has a line here; one left out keeps its `from` value.
  out.inset = mix_field(from.inset, to.inset, t);
  out.size = mix_field(from.size, to.size, t);
  out.min_size = mix_field(from.min_size, to.min_size, t);
  out.max_size = mix_field(from.max_size, to.max_size, t);
  out.margin = mix_field(from.margin, to.margin, t);
  out.padding = mix_field(from.padding, to.padding, t);
  out.border_widths = mix_field(from.border_widths, to.border_widths, t);
  out.gap = mix_field(from.gap, to.gap, t);
  out.corner_radii = mix_field(from.corner_radii, to.corner_radii, t);
  out.flex_basis = mix_field(from.flex_basis, to.flex_basis, t);
  out.flex_grow = mix_field(from.flex_grow, to.flex_grow, t);
  out.flex_shrink = mix_field(from.flex_shrink, to.flex_shrink, t);
  out.background = mix_field(from.background, to.background, t);
  out.border_color = mix_field(from.border_color, to.border_color, t);
  out.outline_color = mix_field(from.outline_color, to.outline_color, t);
  out.outline_width = mix_field(from.outline_width, to.outline_width, t);
  out.opacity = mix_field(from.opacity, to.opacity, t);
  out.rotation = mix_field(from.rotation, to.rotation, t);
  out.scale = mix_field(from.scale, to.scale, t);
  out.translate = mix_field(from.translate, to.translate, t);
  out.text.color = mix_field(from.text.color, to.text.color, t);
  out.text.background_color = mix_field(from.text.background_color, to.text.background_color, t);
  out.text.font_size = mix_field(from.text.font_size, to.text.font_size, t);
  return out;
}

std::pair<element::LayoutId, AnimableElement::RequestLayoutState> AnimableElement::request_layout(
    const std::optional<GlobalElementId>& id, Window& window, app::App& app) {
  if (!id) xstd::panic("element id should be set for animation element");
  const platform::Instant now = app.background_executor().now();
  // The first frame stores now and so has 0 seconds elapsed; later frames write the same start
  // back, which keeps the state under this id.
  const platform::Instant start = window.with_element_state<AnimationElementState>(
      *id, [&](std::optional<AnimationElementState> state, Window&) {
        const platform::Instant s = state ? state->start : now;
        return std::pair(s, AnimationElementState {s});
      });
  if (animation.duration) {
    const float elapsed = std::chrono::duration<float>(now - start).count();
    const AnimationProgress progress = animation_progress(animation, elapsed);
    // Eased before the done check, so the last frame still shows the curve's value at 1.
    const float eased = animation.easing(progress.t);
    // An animator takes precedence; a style pair set as well is then ignored.
    if (animator) {
      XLOG_DEBUG(kAnimableTarget, "animate");
      child = animator(std::move(child), eased, window, app);
    } else if (style_pair) {
      child.interactivity.base_style->refine(mix_refinements(style_pair->first, style_pair->second, eased));
    }
    if (progress.done) {
      if (on_complete) {
        XLOG_DEBUG(kAnimableTarget, "complete");
        on_complete(window, app);
      }
    } else {
      // A repeating animation is never done, so it asks again on each frame that lays it out.
      window.on_next_frame([](Window& w, app::App&) { w.request_redraw(); });
    }
  }
  return layout_child(element::make_element(std::move(child)), window, app);
}

}  // namespace loom::components
